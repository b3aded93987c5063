// SPDX-License-Identifier: MIT
#include "platform/Orientation.h"

#include <cstring>

namespace zorvik {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr size_t kEntryBytes = 12;

struct TiffReader {
    std::span<const uint8_t> bytes;
    bool bigEndian;

    bool Has(size_t at, size_t count) const {
        return at <= bytes.size() && count <= bytes.size() - at;
    }
    uint16_t U16(size_t at) const {
        return bigEndian ? static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1])
                         : static_cast<uint16_t>(bytes[at + 1] << 8 | bytes[at]);
    }
    uint32_t U32(size_t at) const {
        return bigEndian ? (uint32_t{U16(at)} << 16 | U16(at + 2))
                         : (uint32_t{U16(at + 2)} << 16 | U16(at));
    }
};

// For pixel (x, y) of the upright picture: the pixel (sx, sy) of the stored w x h picture it shows.
void SourceOf(int orientation, int w, int h, int x, int y, int& sx, int& sy) {
    switch (orientation) {
        case 2:
            sx = w - 1 - x;
            sy = y;
            return;
        case 3:
            sx = w - 1 - x;
            sy = h - 1 - y;
            return;
        case 4:
            sx = x;
            sy = h - 1 - y;
            return;
        case 5:
            sx = y;
            sy = x;
            return;
        case 6:
            sx = y;
            sy = h - 1 - x;
            return;
        case 7:
            sx = w - 1 - y;
            sy = h - 1 - x;
            return;
        case 8:
            sx = w - 1 - y;
            sy = x;
            return;
        default:
            sx = x;
            sy = y;
            return;
    }
}

}  // namespace

int ExifOrientation(std::span<const uint8_t> tiff) {
    if (tiff.size() < 8) return 1;
    TiffReader r{tiff, false};
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        r.bigEndian = false;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        r.bigEndian = true;
    } else {
        return 1;
    }
    if (r.U16(2) != 42) return 1;
    const size_t ifd = r.U32(4);
    if (!r.Has(ifd, 2)) return 1;
    const size_t count = r.U16(ifd);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + i * kEntryBytes;
        if (!r.Has(entry, kEntryBytes)) return 1;
        if (r.U16(entry) != kOrientationTag) continue;
        if (r.U16(entry + 2) != kTypeShort || r.U32(entry + 4) != 1) return 1;
        const int value = r.U16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

Bitmap Upright(const Bitmap& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.Empty()) {
        Bitmap same;
        same.Assign(picture);
        return same;
    }
    const int w = picture.Width();
    const int h = picture.Height();
    const bool swap = orientation >= 5;
    Bitmap out(swap ? h : w, swap ? w : h, picture.BitCount());
    if (picture.BitCount() <= 8) out.SetPalette(picture.Palette());
    out.SetTransparent(picture.Transparent());
    out.SetTransparentColor(picture.TransparentColor());
    const int bits = picture.BitCount();
    const size_t pixelBytes = bits >= 8 ? static_cast<size_t>(bits / 8) : 0;
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            int sx = 0;
            int sy = 0;
            SourceOf(orientation, w, h, x, y, sx, sy);
            if (pixelBytes > 0) {
                std::memcpy(row + static_cast<size_t>(x) * pixelBytes,
                            picture.ScanLine(sy) + static_cast<size_t>(sx) * pixelBytes,
                            pixelBytes);
            } else {
                SetPackedIndex(row, x, bits, picture.PixelIndex(sx, sy));
            }
        }
    }
    return out;
}

}  // namespace zorvik
