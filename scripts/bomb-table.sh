#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Small files that declare huge pictures or endless work ("bombs"), read by `zorvik-cli make` and
# `decode` in the built-in world and through the shipped plug-ins, each measured with
# /usr/bin/time -v: its peak resident memory (the program's, or its largest helper's), its time,
# and its end (read, or refused with the reason). A read stays below the budget + 64 MiB, is
# refused before it allocates, or, needing more than the budget but less than the limit of one
# picture (1 GiB), goes through alone. Usage: scripts/bomb-table.sh [BUILD_DIR] (default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/src/cli/zorvik-cli
plugins=$build/src/plugins
[ -x "$cli" ] || { echo "no $cli: build zorvik-cli first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/builtin" "$work/plugins" "$work/out" "$work/bombs"
echo "$plugins" >"$work/plugins/susieplg.cnf"

python3 - "$work/bombs" <<'EOF'
import struct, sys, zlib
out = sys.argv[1]

def seg(marker, body):
    return bytes([0xFF, marker]) + struct.pack('>H', len(body) + 2) + bytes(body)

class Bits:
    def __init__(self):
        self.out, self.byte, self.n = bytearray(), 0, 0
    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.byte = ((self.byte << 1) | ((value >> i) & 1)) & 255
            self.n += 1
            if self.n == 8:
                self.out.append(self.byte)
                if self.byte == 0xFF:
                    self.out.append(0)
                self.byte, self.n = 0, 0
    def take(self):
        while self.n:
            self.put(1, 1)
        return bytes(self.out)

def progressive_jpeg(size, comps, scans, dc_bytes=None):
    """A flat progressive JPEG: DC codes of one bit per block, AC scans of end-of-band runs of
    2^14 blocks repeated up to `scans`; dc_bytes cuts the DC data short (a tiny file)."""
    j = bytearray(b'\xff\xd8')
    if comps == 4:  # Adobe marker: CMYK, no transform
        j += seg(0xEE, b'Adobe' + bytes([0, 100, 0, 0, 0, 0, 0]))
    j += seg(0xDB, [0] + [1] * 64)
    sof = [8, size >> 8, size & 255, size >> 8, size & 255, comps]
    for c in range(comps):
        sof += [c + 1, 0x11, 0]
    j += seg(0xC2, sof)
    j += seg(0xC4, [0x00, 1] + [0] * 15 + [0])
    j += seg(0xC4, [0x10, 0, 2] + [0] * 14 + [0xE0, 0x70])
    blocks = (size // 8) ** 2
    sos = [comps]
    for c in range(comps):
        sos += [c + 1, 0]
    j += seg(0xDA, sos + [0, 0, 0])
    dc = blocks * comps // 8
    j += bytes(dc if dc_bytes is None else dc_bytes)
    bits = Bits()
    for _ in range(blocks >> 14):
        bits.put(0, 2)
        bits.put(0, 14)
    ac = bits.take()
    for s in range(1, scans):
        j += seg(0xDA, [1, 1 + (s - 1) % comps, 0, 1, 63, 0]) + ac
    j += b'\xff\xd9'
    return bytes(j)

def write(name, data):
    with open(f'{out}/{name}', 'wb') as f:
        f.write(data)

# A 16384 x 16384 RGBA PNG of zeros: 1 GiB of pixels in about 1 MB.
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
z = zlib.compressobj(9)
row = bytes(1 + 16384 * 4)
idat = bytearray()
for _ in range(16384):
    idat += z.compress(row)
idat += z.flush()
write('zeros-16384.png', b'\x89PNG\r\n\x1a\n' +
      chunk(b'IHDR', struct.pack('>IIBBBBB', 16384, 16384, 8, 6, 0, 0, 0)) +
      chunk(b'IDAT', bytes(idat)) + chunk(b'IEND', b''))
# Progressive JPEGs of 16384 x 16384 cut short after their headers: 3 and 4 (CMYK) components.
write('progressive-16384.jpg', progressive_jpeg(16384, 3, 1, dc_bytes=600))
write('cmyk-16384.jpg', progressive_jpeg(16384, 4, 1, dc_bytes=1200))
# 16384 x 16384 grey, one AC scan repeated to 997 scans (about 1 MB).
write('scans997-16384.jpg', progressive_jpeg(16384, 1, 997))
# GIF: a 16384 x 16384 picture of one LZW clear and end.
write('big.gif', b'GIF89a' + struct.pack('<HHBBB', 16384, 16384, 0x80, 0, 0) + bytes(6) +
      b',' + struct.pack('<HHHHB', 0, 0, 16384, 16384, 0) + bytes([2, 1, 0x0C, 0]) + b';')
# TIFF: 16384 x 16384 RGB, uncompressed, its strip not there.
entries = [(256, 4, 1, 16384), (257, 4, 1, 16384), (258, 3, 1, 8), (259, 3, 1, 1),
           (262, 3, 1, 2), (273, 4, 1, 8), (277, 3, 1, 3), (278, 4, 1, 16384),
           (279, 4, 1, 16384 * 16384 * 3)]
ifd = struct.pack('<H', len(entries))
for tag, kind, count, value in entries:
    ifd += struct.pack('<HHII', tag, kind, count, value) if kind == 4 else \
        struct.pack('<HHIHH', tag, kind, count, value, 0)
tiff = b'II*\x00' + struct.pack('<I', 8 + 16) + bytes(16) + ifd + bytes(4)
write('big.tif', tiff)
# WebP: a lossless 16383 x 16383 picture, its data cut short.
header = 0x2f.to_bytes(1, 'little') + ((16382) | (16382 << 14)).to_bytes(4, 'little')
vp8l = header + bytes(64)
riff = b'WEBP' + b'VP8L' + struct.pack('<I', len(vp8l)) + vp8l
write('big.webp', b'RIFF' + struct.pack('<I', len(riff)) + riff)
EOF

# One measurement: label, memory budget (MiB), home, then the command's arguments.
measure() {
    local label=$1 budget=$2 home=$3
    shift 3
    local log="$work/time.log" err="$work/err.log" status=0
    /usr/bin/time -v -o "$log" "$cli" "$@" --home "$home" >/dev/null 2>"$err" || status=$?
    local rss kib secs
    kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    rss=$((kib / 1024))
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
    local reason
    reason=$({ grep -v '^zorvik-spi-host' "$err" || true; } | sed -E 's/^zorvik-cli: [^:]*: //' | head -1)
    [ -n "$reason" ] || reason="read (exit $status)"
    # Above the budget a picture within the limit goes through alone, holding what it needs.
    local verdict="below budget + 64 MiB"
    [ "$rss" -le $((budget + 64)) ] || verdict="over budget + 64 MiB"
    printf '| %s | %s | %s MiB | %s | %s | %s |\n' "$label" "$secs" "$rss" "$budget" "$reason" "$verdict"
}

size() { stat -c %s "$work/bombs/$1"; }

echo "| bomb, command | wall time | peak RSS | budget MiB | result | memory |"
echo "|---|---|---|---|---|---|"
for f in zeros-16384.png progressive-16384.jpg cmyk-16384.jpg scans997-16384.jpg; do
    b=$work/bombs/$f
    measure "$f ($(size "$f") B), make --nearest" 256 "$work/builtin" make --out "$work/out" --nearest "$b"
    measure "$f ($(size "$f") B), make" 256 "$work/builtin" make --out "$work/out" "$b"
    measure "$f ($(size "$f") B), decode" 256 "$work/builtin" decode "$b" "$work/out/d.ppm"
done
for f in big.gif big.tif big.webp progressive-16384.jpg; do
    b=$work/bombs/$f
    measure "$f ($(size "$f") B), plug-ins, make" 256 "$work/plugins" make --out "$work/out" "$b"
    measure "$f ($(size "$f") B), plug-ins, decode" 256 "$work/plugins" decode "$b" "$work/out/d.ppm"
done
for i in 1 2 3 4; do cp "$work/bombs/big.webp" "$work/bombs/w$i.webp"; done
measure "four big.webp, plug-ins, make --memory 64" 64 "$work/plugins" make --out "$work/out" --memory 64 \
    "$work/bombs/w1.webp" "$work/bombs/w2.webp" "$work/bombs/w3.webp" "$work/bombs/w4.webp"
