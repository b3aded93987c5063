// SPDX-License-Identifier: MIT
#pragma once
// Decoding helpers and the expected bitmap of a picture, shared by the PNG tests.
#include <gtest/gtest.h>

#include <vector>

#include "png/Gldpng.h"
#include "png/PngWriter.h"

namespace zorvik::test {

inline void Decode(TGLDPNG& png, const std::vector<uint8_t>& bytes) {
    png.LoadFromMemory(bytes.data(), bytes.size());
}

// The message of the EGLDPNG that decoding raises; "" when it raises nothing.
inline std::string DecodeError(const std::vector<uint8_t>& bytes) {
    TGLDPNG png;
    try {
        Decode(png, bytes);
    } catch (const EGLDPNG& e) {
        return e.what();
    }
    return "";
}

// Checks every pixel of the decoded image (and alpha output) against the samples.
inline void ExpectPicture(const PngPicture& p, const TGLDPNG& png) {
    const Bitmap& b = png.Image();
    ASSERT_EQ(b.Width(), p.width);
    ASSERT_EQ(b.Height(), p.height);
    const int cut = p.depth == 16 ? 8 : 0;
    const bool alpha = p.colorType == 4 || p.colorType == 6;
    const Bitmap* a = png.GetAlphaBitmap();
    if (alpha) {
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->BitCount(), 8);
    }
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            if (p.colorType == 2 || p.colorType == 6) {
                ASSERT_EQ(b.PixelColor(x, y),
                          RGBColor(static_cast<uint8_t>(p.Sample(x, y, 0) >> cut),
                                   static_cast<uint8_t>(p.Sample(x, y, 1) >> cut),
                                   static_cast<uint8_t>(p.Sample(x, y, 2) >> cut)));
            } else {
                ASSERT_EQ(b.PixelIndex(x, y), p.Sample(x, y, 0) >> cut);
            }
            if (alpha) {
                const int c = p.colorType == 6 ? 3 : 1;
                ASSERT_EQ(a->ScanLine(y)[x], 255 - (p.Sample(x, y, c) >> cut));
            }
        }
    }
}

}  // namespace zorvik::test
