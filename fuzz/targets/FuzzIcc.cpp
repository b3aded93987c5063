// SPDX-License-Identifier: MIT
// Colour profiles as pictures carry them: the bytes taken as an ICC profile and applied to a 24-
// and a 32-bit picture, a grey palette picture and rows of CMYK samples. Whatever the profile,
// a conversion either happens or leaves the picture as it was.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "FuzzTargets.h"
#include "platform/ColorProfile.h"

namespace zorvik::fuzz {

namespace {
Bitmap Filled(int bitCount) {
    Bitmap picture(7, 3, bitCount);
    for (int y = 0; y < picture.Height(); ++y)
        for (size_t i = 0; i < picture.Stride(); ++i)
            picture.ScanLine(y)[i] = static_cast<uint8_t>(i * 37 + static_cast<size_t>(y));
    if (bitCount == 8) {
        std::vector<RGBQuad> grey(256);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            grey[static_cast<size_t>(i)] = RGBQuad{v, v, v, 0};
        }
        picture.SetPalette(grey);
    }
    return picture;
}
}  // namespace

int FuzzIcc(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> profile(data, size);
    for (const int bitCount : {24, 32, 8}) {
        Bitmap picture = Filled(bitCount);
        const Bitmap before = Filled(bitCount);
        if (!ConvertToSrgb(picture, profile)) {
            for (int y = 0; y < picture.Height(); ++y)
                for (size_t i = 0; i < picture.Stride(); ++i)
                    if (picture.ScanLine(y)[i] != before.ScanLine(y)[i]) std::abort();
        }
        if (picture.Width() != 7 || picture.Height() != 3 || picture.BitCount() != bitCount)
            std::abort();
    }
    for (const bool inverted : {false, true}) {
        const TCmykToSrgb cmyk(profile, inverted);
        if (!cmyk.Valid()) continue;
        const uint8_t samples[4 * 5] = {0,  0,  0,   0,   255, 255, 255, 255, 10, 200,
                                        30, 90, 128, 128, 128, 128, 1,   2,   3,  4};
        uint8_t bgr[3 * 5] = {};
        cmyk.Convert(samples, bgr, 5);
    }
    return 0;
}

}  // namespace zorvik::fuzz
