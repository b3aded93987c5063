// SPDX-License-Identifier: MIT
#include "platform/AlphaBlend.h"

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace zorvik {

namespace {

// (colour * alpha + back * (255 - alpha) + 127) / 255, without the division: for sums up to
// 255 * 255 the shifts give exactly that quotient.
uint8_t Mix(unsigned colour, unsigned back, unsigned alpha) {
    const unsigned v = colour * alpha + back * (255 - alpha) + 128;
    return static_cast<uint8_t>((v + (v >> 8)) >> 8);
}

}  // namespace

bool HasAlphaChannel(const Bitmap& picture) {
    if (picture.BitCount() != 32) return false;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x)
            if (row[4 * x + 3] != 0) return true;
    }
    return false;
}

void BlendOver(Bitmap& picture, const Bitmap& inverseAlpha, TColor background) {
    // A palette index named transparent is no colour of its own once the picture has 24 bits.
    picture.SetTransparent(false);
    picture.SetTransparentColor(clNone);
    picture.SetPixelFormat(24);
    Bitmap& out = picture;
    if (inverseAlpha.BitCount() != 8 || inverseAlpha.Width() != out.Width() ||
        inverseAlpha.Height() != out.Height())
        return;
    const unsigned backBlue = GetBValue(background);
    const unsigned backGreen = GetGValue(background);
    const unsigned backRed = GetRValue(background);
    const size_t width = static_cast<size_t>(out.Width());
    if (width == 0) return;
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* p = out.ScanLine(y);
        const uint8_t* a = inverseAlpha.ScanLine(y);
        // Opaque pixels (inverse alpha 0) keep their colour exactly (Mix at alpha 255 gives the
        // colour back); a row of them, common in photos saved with an alpha channel, is skipped.
        if (a[0] == 0 && std::memcmp(a, a + 1, width - 1) == 0) continue;
        for (size_t x = 0; x < width; ++x, p += 3) {
            if (a[x] == 0) continue;
            const unsigned alpha = 255u - a[x];
            p[0] = Mix(p[0], backBlue, alpha);
            p[1] = Mix(p[1], backGreen, alpha);
            p[2] = Mix(p[2], backRed, alpha);
        }
    }
}

void BlendOwnAlpha(Bitmap& picture, TColor background) {
    if (picture.BitCount() != 32) return;
    const unsigned backBlue = GetBValue(background);
    const unsigned backGreen = GetGValue(background);
    const unsigned backRed = GetRValue(background);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            const unsigned alpha = p[3];
            p[0] = Mix(p[0], backBlue, alpha);
            p[1] = Mix(p[1], backGreen, alpha);
            p[2] = Mix(p[2], backRed, alpha);
        }
    }
    picture.SetTransparent(false);
    picture.SetPixelFormat(24);
}

void FillTransparentColor(Bitmap& picture, TColor background) {
    const TColor key = picture.TransparentColor();
    if (!picture.Transparent() || key == clNone) return;
    picture.SetTransparent(false);
    picture.SetTransparentColor(clNone);
    const TColor bg = ColorToRGB(background);
    const uint8_t fill[3] = {GetBValue(bg), GetGValue(bg), GetRValue(bg)};
    if (picture.BitCount() <= 8) {
        std::vector<RGBQuad> palette = picture.Palette();
        if (IsPaletteIndexColor(key)) {
            // An index beyond the palette reads as black until it is given a colour.
            const auto index = static_cast<size_t>(PaletteIndexOf(key));
            if (index >= (size_t{1} << picture.BitCount())) return;
            if (palette.size() <= index) palette.resize(index + 1, RGBQuad{0, 0, 0, 0});
            palette[index] = RGBQuad{fill[0], fill[1], fill[2], 0};
        } else {
            const TColor rgb = ColorToRGB(key);
            for (RGBQuad& entry : palette) {
                if (entry.blue == GetBValue(rgb) && entry.green == GetGValue(rgb) &&
                    entry.red == GetRValue(rgb)) {
                    entry = RGBQuad{fill[0], fill[1], fill[2], 0};
                }
            }
        }
        picture.SetPalette(std::move(palette));
        return;
    }
    // A palette-index colour names no pixel of a 24- or 32-bit picture.
    if (IsPaletteIndexColor(key)) return;
    const TColor rgb = ColorToRGB(key);
    const uint8_t match[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    const size_t bpp = static_cast<size_t>(picture.BitCount() / 8);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += bpp) {
            if (p[0] == match[0] && p[1] == match[1] && p[2] == match[2]) std::memcpy(p, fill, 3);
        }
    }
}

}  // namespace zorvik
