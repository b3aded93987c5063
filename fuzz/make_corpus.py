#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/: a few small, valid or
nearly valid inputs each. Run it again (python3 fuzz/make_corpus.py) after changing it and check
the files in. The JPEG seeds are encoded with cjpeg (Debian package libjpeg-turbo-progs), the HEIF
and AVIF seeds with heif-enc (libheif-examples), the JPEG XL seeds with cjxl (libjxl-tools)."""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def save(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


# ---- PNG ----
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def png(width, height, depth, color, interlace=False, extra=b"", plte=b""):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]
    bits = depth * channels

    def rows(xs, ys):
        raw = b""
        for n, y in enumerate(ys):
            line = bytes(((x * 37 + y * 11 + i) * 7) & 0xFF for x in xs for i in range(channels))
            row_bytes = (len(xs) * bits + 7) // 8
            line = (line * ((row_bytes // max(len(line), 1)) + 1))[:row_bytes]
            raw += bytes([n % 5]) + line  # every filter type in turn
        return raw

    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = list(range(x0, width, dx)), list(range(y0, height, dy))
            if xs and ys:
                raw += rows(xs, ys)
    else:
        raw = rows(list(range(width)), list(range(height)))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 1 if interlace else 0)
    data = zlib.compress(raw, 9)
    body = chunk(b"IHDR", ihdr) + plte + extra
    body += chunk(b"IDAT", data[: len(data) // 2]) + chunk(b"IDAT", data[len(data) // 2:])
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b"")


def png_seeds():
    kinds = [(0, 1), (0, 8), (0, 16), (2, 8), (2, 16), (4, 8), (6, 8), (6, 16), (3, 2), (3, 8)]
    for n, (color, depth) in enumerate(kinds):
        plte = chunk(b"PLTE", bytes(i * 5 & 0xFF for i in range(3 << depth))) if color == 3 else b""
        extra = chunk(b"tRNS", b"\x00\x80\xff") if color == 3 else b""
        save("png", f"kind-{color}-{depth}.png", png(5, 4, depth, color, False, extra, plte))
        if n % 3 == 0:
            save("png", f"interlaced-{color}-{depth}.png", png(9, 7, depth, color, True, extra, plte))
    extra = (chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"sBIT", b"\x08\x08\x08")
             + chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)) + chunk(b"bKGD", b"\x00\x01\x00\x02\x00\x03")
             + chunk(b"tRNS", b"\x00\x01\x00\x02\x00\x03") + chunk(b"tEXt", b"Title\x00Hi")
             + chunk(b"tpNg", b"ZOZ3\x00"))
    save("png", "ancillary.png", png(4, 4, 8, 2, False, extra))


# ---- BMP and DIB ----
def info_header(width, height, bits, compression=0, size_image=0, colors=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, size_image,
                       2835, 2835, colors, 0)


def pixel_rows(width, height, bits):
    stride = (width * bits + 31) // 32 * 4
    return bytes(((i * 29) + 3) & 0xFF for i in range(stride * height))


def bmp(info, pixels):
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def table(entries):
    return bytes(((i * 3 + k * 80) & 0xFF) if k < 3 else 0 for i in range(entries) for k in range(4))


def dib_seeds():
    """(name, info block, pixel block) of the kinds a DIB comes in."""
    w, h = 5, 3
    masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    masks32 = struct.pack("<III", 0xFF0000, 0x00FF00, 0x0000FF)
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 2, 5, 0, 0, 0, 5, 7, 0, 1])
    rle4 = bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 1, 3, 0x67, 0, 1])
    core = struct.pack("<IHHHH", 12, w, h, 1, 8) + bytes(i & 0xFF for i in range(3 * 256))
    return [
        ("rgb1", info_header(w, h, 1) + table(2), pixel_rows(w, h, 1)),
        ("rgb4", info_header(w, h, 4, colors=16) + table(16), pixel_rows(w, h, 4)),
        ("rgb8", info_header(w, h, 8) + table(256), pixel_rows(w, h, 8)),
        ("rgb24", info_header(w, h, 24), pixel_rows(w, h, 24)),
        ("topdown24", info_header(w, -h, 24), pixel_rows(w, h, 24)),
        ("rgb32", info_header(w, h, 32), pixel_rows(w, h, 32)),
        ("bitfields16", info_header(w, h, 16, 3) + masks565, pixel_rows(w, h, 16)),
        ("bitfields32", info_header(w, h, 32, 3) + masks32, pixel_rows(w, h, 32)),
        ("rle8", info_header(w, h, 8, 1, len(rle8), 16) + table(16), rle8),
        ("rle4", info_header(w, h, 4, 2, len(rle4)) + table(16), rle4),
        ("core8", core, pixel_rows(w, h, 8)),
    ]


def bmp_seeds():
    for name, info, pixels in dib_seeds():
        save("bmp", name + ".bmp", bmp(info, pixels))
        if name in ("rgb8", "rgb24", "bitfields16", "rgb4"):
            # A plug-in's answer: the size of the header block, then both blocks.
            save("plugin_dib", name + ".dib", struct.pack("<H", len(info)) + info + pixels)


# ---- JPEG ----
def jpeg_seeds():
    cjpeg = shutil.which("cjpeg")
    if cjpeg is None:
        raise SystemExit("cjpeg is missing: apt-get install libjpeg-turbo-progs")
    with tempfile.TemporaryDirectory() as tmp:
        w, h = 16, 8
        colour = os.path.join(tmp, "c.ppm")
        with open(colour, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes((i * 13) & 0xFF for i in range(w * h * 3)))
        gray = os.path.join(tmp, "g.pgm")
        with open(gray, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (w, h) + bytes((i * 13) & 0xFF for i in range(w * h)))
        for name, source, options in [("baseline", colour, ["-quality", "50"]),
                                      ("progressive", colour, ["-progressive"]),
                                      ("gray", gray, []),
                                      ("restart", colour, ["-restart", "1", "-sample", "1x1"]),
                                      ("optimized", colour, ["-optimize", "-sample", "2x1"])]:
            out = subprocess.run([cjpeg, *options, source], check=True, capture_output=True).stdout
            save("jpeg", name + ".jpg", out)


# ---- ICC profiles and Exif blocks ----
def s15(v):
    return struct.pack(">i", round(v * 65536))


def icc(space, tags, device_class=b"mntr"):
    """A version 2 profile: header, tag table, tag data (each padded to 4 bytes)."""
    table, data = b"", b""
    offset = 128 + 4 + 12 * len(tags)
    for sig, body in tags:
        body += b"\0" * (-len(body) % 4)
        table += sig + struct.pack(">II", offset + len(data), len(body))
        data += body
    size = offset + len(data)
    header = struct.pack(">I", size) + b"lcms" + bytes([2, 0x10, 0, 0]) + device_class + space
    header += b"XYZ " + b"\0" * 12 + b"acsp" + b"\0" * 24
    header += s15(0.9642) + s15(1.0) + s15(0.8249)  # the PCS illuminant, D50
    header += b"\0" * (128 - len(header))
    return header + struct.pack(">I", len(tags)) + table + data


def xyz(x, y, z):
    return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)


def gamma(g):
    return b"curv\0\0\0\0" + struct.pack(">IH", 1, round(g * 256))


def desc(text):
    return b"desc\0\0\0\0" + struct.pack(">I", len(text) + 1) + text + b"\0" + b"\0" * 79


def rgb_profile():
    # Primaries of a wide-gamut space, adapted to D50.
    return icc(b"RGB ", [(b"desc", desc(b"wide")), (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
                         (b"rXYZ", xyz(0.6097, 0.3111, 0.0195)),
                         (b"gXYZ", xyz(0.2053, 0.6257, 0.0609)),
                         (b"bXYZ", xyz(0.1492, 0.0632, 0.7446)), (b"rTRC", gamma(2.2)),
                         (b"gTRC", gamma(2.2)), (b"bTRC", gamma(2.2))])


def grey_profile():
    return icc(b"GRAY", [(b"desc", desc(b"grey")), (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
                         (b"kTRC", gamma(1.8))])


def tiff_orientation(value, big=True):
    o = ">" if big else "<"
    return (b"MM" if big else b"II") + struct.pack(o + "HI", 42, 8) + struct.pack(
        o + "HHHIHHI", 1, 0x0112, 3, 1, value, 0, 0)


def icc_seeds():
    save("icc", "rgb.icc", rgb_profile())
    save("icc", "grey.icc", grey_profile())


def exif_seeds():
    save("exif", "tiff-be.bin", tiff_orientation(6))
    save("exif", "tiff-le.bin", tiff_orientation(8, False))
    soi = b"\xff\xd8"
    exif = b"Exif\0\0" + tiff_orientation(3)
    app1 = b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif
    profile = rgb_profile()
    half = len(profile) // 2
    app2 = b""
    for number, part in ((1, profile[:half]), (2, profile[half:])):
        body = b"ICC_PROFILE\0" + bytes([number, 2]) + part
        app2 += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    save("exif", "head.jpg", soi + app1 + app2 + b"\xff\xda\0\x02")
    ihdr = chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
    iccp = chunk(b"iCCP", b"wide\0\0" + zlib.compress(profile))
    save("exif", "head.png", b"\x89PNG\r\n\x1a\n" + ihdr + chunk(b"eXIf", tiff_orientation(5)) + iccp
         + chunk(b"IDAT", zlib.compress(b"\0\0\0\0")) + chunk(b"IEND", b""))
    # A TIFF whose IFD0 holds the orientation as a LONG and the profile elsewhere in the file.
    entries = [(0x0112, 4, 1, 7), (34675, 7, len(profile), 8 + 2 + 2 * 12 + 4)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHII", tag, kind, count, value)
    save("exif", "icc.tif", b"II" + struct.pack("<HI", 42, 8) + ifd + struct.pack("<I", 0) + profile)
    # A WebP of the extended format: its profile, a picture chunk of odd size, its Exif block.
    def riff_chunk(kind, data):
        return kind + struct.pack("<I", len(data)) + data + b"\0" * (len(data) % 2)
    body = b"WEBP" + riff_chunk(b"VP8X", bytes(10)) + riff_chunk(b"ICCP", profile) + riff_chunk(
        b"VP8L", b"\x2f\0\0\0\0") + riff_chunk(b"EXIF", b"Exif\0\0" + tiff_orientation(6))
    save("exif", "head.webp", b"RIFF" + struct.pack("<I", len(body)) + body)


# ---- text files ----
def text_seeds():
    lines = ["40", "50", "700", "500", "PFX", "/out/dir", "3", "12", "4", "0", "2", "0", "80", "1",
             "/pics", "255", "65280", "1", "Config End"]
    save("settings", "full.cfg", "\r\n".join(lines) + "\r\n")
    save("settings", "short-lf.cfg", "\n".join(lines[:8]) + "\n")
    save("settings", "bom-cr.cfg", "\ufeff" + "\r".join(lines[:15]))
    save("list", "names.txt", "\x00/tmp/a.jpg\r\n\"/tmp/with, comma.png\",x\n  /tmp/b.bmp more\n\n")
    save("list", "quoted.txt", "\x01\"/tmp/\"\"q\"\".jpg\"\n/etc/hostname\n,\n\"unclosed")
    page = ["<HTML>", "<HEAD>", "  <TITLE>THUMB-00001.jpg</TITLE>", "</HEAD>", "<BODY>",
            "<P><CENTER><MAP NAME=\"thumbs\">",
            "    <AREA SHAPE=\"rect\" COORDS=\"0,0,100,75\" HREF=\"pics/a%20b.jpg\">",
            "</MAP><IMG SRC=\"THUMB-00001.jpg\" WIDTH=\"800\" HEIGHT=\"600\" ALIGN=\"BOTTOM\"",
            "<!-- Back  --><H3><CENTER><A HREF= \"THUMB-00000.html\" >Back</A></CENTER></H3>",
            "</BODY>", "</HTML>"]
    save("page", "page.html", "\r\n".join(page) + "\r\n")
    save("page", "escaped.html",
         "<!-- Back  --><H3><CENTER><A HREF= \"P%20%26amp%3B&amp;&quot;%2523.html\" >Back</A>\n"
         "<!-- Back not Exists  -->\n</BODY>\n</HTML>\n")


# ---- HEIF, AVIF, JPEG XL and camera raw files ----
def rgb_png(width, height, alpha=False):
    channels = 4 if alpha else 3
    raw = b""
    for y in range(height):
        raw += b"\0" + bytes((x * 16 + c * 70 + y * 9) & 0xFF if c < 3 else (x * 20) & 0xFF
                             for x in range(width) for c in range(channels))
    color = 6 if alpha else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color, 0,
                                                                 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def dng(width, height, orientation):
    """A DNG of a 16-bit RGGB mosaic: IFD0 holds the raw data and the DNG tags (libraw reads no
    raw of less than 22 pixels a side)."""
    mosaic = b"".join(struct.pack("<H", ((x * 97 + y * 31) * 13) % 4096)
                      for y in range(height) for x in range(width))
    matrix = [32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570]
    values = [(254, 4, 1, struct.pack("<I", 0)), (256, 4, 1, struct.pack("<I", width)),
              (257, 4, 1, struct.pack("<I", height)), (258, 3, 1, struct.pack("<H", 16)),
              (259, 3, 1, struct.pack("<H", 1)), (262, 3, 1, struct.pack("<H", 32803)),
              (271, 2, 7, b"Zorvik\0"), (272, 2, 5, b"Seed\0"), (273, 4, 1, None), (274, 3, 1, struct.pack("<H", orientation)),
              (277, 3, 1, struct.pack("<H", 1)), (278, 4, 1, struct.pack("<I", height)),
              (279, 4, 1, struct.pack("<I", len(mosaic))), (284, 3, 1, struct.pack("<H", 1)),
              (33421, 3, 2, struct.pack("<HH", 2, 2)), (33422, 1, 4, bytes([0, 1, 1, 2])),
              (50706, 1, 4, bytes([1, 4, 0, 0])), (50708, 2, 12, b"Zorvik Seed\0"),
              (50717, 3, 1, struct.pack("<H", 4095)),
              (50721, 10, 9, b"".join(struct.pack("<ii", m, 10000) for m in matrix)),
              (50728, 5, 3, struct.pack("<II", 1, 1) * 3), (50778, 3, 1, struct.pack("<H", 21))]
    header_end = 8 + 2 + 12 * len(values) + 4
    extra = b""
    entries = b""
    for tag, kind, count, data in values:
        if data is None:  # the strip offset: after the directory and its values
            data = b"\0\0\0\0"
            strip_entry = len(entries)
        if len(data) <= 4:
            entries += struct.pack("<HHI", tag, kind, count) + data + b"\0" * (4 - len(data))
        else:
            entries += struct.pack("<HHII", tag, kind, count, header_end + len(extra))
            extra += data
    strip = header_end + len(extra)
    entries = entries[:strip_entry + 8] + struct.pack("<I", strip) + entries[strip_entry + 12:]
    return (b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", len(values)) + entries
            + struct.pack("<I", 0) + extra + mosaic)


def photo_seeds():
    heif_enc, cjxl = shutil.which("heif-enc"), shutil.which("cjxl")
    if heif_enc is None or cjxl is None:
        raise SystemExit("heif-enc or cjxl is missing: apt-get install libheif-examples libjxl-tools")
    with tempfile.TemporaryDirectory() as tmp:
        sources = {"rgb": rgb_png(16, 12), "rgba": rgb_png(16, 12, True)}
        for name, data in sources.items():
            with open(os.path.join(tmp, name + ".png"), "wb") as f:
                f.write(data)
        for target, name, source, options in (
                ("heif", "rgb.heic", "rgb", ["-q", "30"]),
                ("heif", "rgba.avif", "rgba", ["-A", "-q", "30"]),
                ("jxl", "lossless.jxl", "rgb", ["-d", "0"]),
                ("jxl", "lossy-alpha.jxl", "rgba", ["-d", "2"])):
            out = os.path.join(tmp, name)
            tool = heif_enc if target == "heif" else cjxl
            args = [tool, *options, os.path.join(tmp, source + ".png"), "-o", out] if target == "heif" \
                else [tool, os.path.join(tmp, source + ".png"), out, *options]
            subprocess.run(args, check=True, capture_output=True)
            with open(out, "rb") as f:
                save(target, name, f.read())
    save("raw", "mosaic.dng", dng(32, 24, 1))
    save("raw", "turned.dng", dng(24, 24, 6))


if __name__ == "__main__":
    shutil.rmtree(ROOT, ignore_errors=True)
    png_seeds()
    bmp_seeds()
    jpeg_seeds()
    text_seeds()
    icc_seeds()
    exif_seeds()
    photo_seeds()
    for target in sorted(os.listdir(ROOT)):
        files = os.listdir(os.path.join(ROOT, target))
        print(f"{target}: {len(files)} files, {sum(os.path.getsize(os.path.join(ROOT, target, f)) for f in files)} bytes")
