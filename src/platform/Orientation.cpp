// SPDX-License-Identifier: MIT
#include "platform/Orientation.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/TiffDirectory.h"

namespace zorvik {

namespace {

// For pixel (x, y) of the upright picture: the pixel (sx, sy) of the stored w x h picture it shows.
void SourceOf(int orientation, int w, int h, int x, int y, int& sx, int& sy) {
    // Mapping from target back to source fills each upright pixel exactly once. In cases 5 to 8
    // the sides are swapped, so x runs below h and y below w; that is why x is taken from h - 1
    // and y from w - 1 there.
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
        // A quarter turn clockwise: for a stored 3 x 2 picture, upright (0, 0) shows stored (0,
        // 1), the bottom left pixel.
        case 6:
            sx = y;
            sy = h - 1 - x;
            return;
        case 7:
            sx = w - 1 - y;
            sy = h - 1 - x;
            return;
        // A quarter turn the other way: for the same 3 x 2 picture, upright (0, 0) shows stored
        // (2, 0), the top right pixel.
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
    const auto read = [tiff](uint64_t offset, size_t count) -> std::optional<std::vector<uint8_t>> {
        // Offsets come from the picture data, so count is compared with what is left rather than
        // added to offset, where the sum could overflow. The first test keeps the subtraction from
        // wrapping.
        if (offset > tiff.size() || count > tiff.size() - offset) return std::nullopt;
        const auto first = tiff.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
    };
    return ReadTiffIfd0(read, 0).orientation;
}

Bitmap Upright(const Bitmap& picture, int orientation) {
    // Orientation 1 and values outside the range give an unchanged copy, so SourceOf is called
    // only with 2 to 8.
    if (orientation < 2 || orientation > 8 || picture.Empty()) {
        Bitmap same;
        same.Assign(picture);
        return same;
    }
    const int w = picture.Width();
    const int h = picture.Height();
    const bool swap = orientation >= 5;
    Bitmap out(swap ? h : w, swap ? w : h, picture.BitCount());
    // Pictures of up to 8 bits are moved as palette indexes, which keep their colours only with
    // the same palette.
    if (picture.BitCount() <= 8) out.SetPalette(picture.Palette());
    out.SetTransparent(picture.Transparent());
    out.SetTransparentColor(picture.TransparentColor());
    const int bits = picture.BitCount();
    // 0 marks 1 and 4-bit pictures, whose pixels share a byte and must be moved by index; 8 bits
    // give 1 byte, 24 give 3.
    const size_t pixelBytes = bits >= 8 ? static_cast<size_t>(bits / 8) : 0;
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            int sx = 0;
            int sy = 0;
            SourceOf(orientation, w, h, x, y, sx, sy);
            if (pixelBytes > 0) {
                // Whole pixels are copied byte for byte, so channel order and any alpha stay as
                // stored.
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
