// SPDX-License-Identifier: MIT
// The picture as drawn: stretching the sampled picture into its rectangle must give exactly the
// pixels the whole picture gives, for every pixel format, with a transparent colour, shrinking
// and enlarging.
#include "platform/RowSampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Orientation.h"

namespace zorvik {
namespace {

Bitmap Pattern(int width, int height, int bits) {
    Bitmap b(width, height, bits);
    if (bits <= 8) {
        std::vector<RGBQuad> palette;
        for (int i = 0; i < (1 << bits); ++i)
            palette.push_back(RGBQuad{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11),
                                      static_cast<uint8_t>(255 - i), 0});
        b.SetPalette(palette);
    }
    uint32_t seed = 7;
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < b.Stride(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            b.ScanLine(y)[i] = static_cast<uint8_t>(seed >> 24);
        }
    return b;
}

bool SameSheets(const Bitmap& a, const Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Bits(), b.Bits(), a.ByteSize()) == 0;
}

TEST(RowSampler, StretchOfTheSampledPictureIsTheStretchOfTheWhole) {
    struct Case {
        int bits;
        bool transparent;
    };
    const Case formats[] = {{1, false},  {4, true},  {8, false}, {8, true},
                            {24, false}, {24, true}, {32, false}};
    const Rect rects[] = {{3, 5, 40, 33}, {0, 0, 90, 70}, {10, 10, 11, 60}, {7, 2, 95, 3}};
    for (const Case& c : formats) {
        const Bitmap whole = [&] {
            Bitmap b = Pattern(61, 43, c.bits);
            if (c.transparent) {
                b.SetTransparent(true);
                b.SetTransparentColor(c.bits <= 8 ? PaletteIndexColor(1) : b.PixelColor(5, 5));
            }
            return b;
        }();
        for (const Rect& r : rects) {
            Bitmap expected(100, 80, 24);
            Bitmap actual(100, 80, 24);
            Canvas(expected).StretchDraw(r, whole);
            const Bitmap drawn = SamplePicture(whole, r.Width(), r.Height(), false);
            EXPECT_EQ(drawn.Width(), r.Width());
            Canvas(actual).StretchDraw(r, drawn);
            EXPECT_TRUE(SameSheets(expected, actual))
                << c.bits << " bits, transparent " << c.transparent << ", rect " << r.left << ","
                << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

TEST(RowSampler, SmoothAveragesEachArea) {
    // 4 x 2 picture into 2 x 1: each destination pixel is the average of a 2 x 2 block.
    Bitmap whole(4, 2, 24);
    const uint8_t values[2][4] = {{0, 10, 100, 200}, {20, 30, 255, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) std::memset(whole.ScanLine(y) + 3 * x, values[y][x], 3);
    const Bitmap drawn = SamplePicture(whole, 2, 1, true);
    ASSERT_EQ(drawn.Width(), 2);
    ASSERT_EQ(drawn.Height(), 1);
    EXPECT_EQ(drawn.ScanLine(0)[0], 15);   // (0 + 10 + 20 + 30) / 4
    EXPECT_EQ(drawn.ScanLine(0)[3], 203);  // (100 + 200 + 255 + 255) / 4 = 202.5, rounded
    // Enlarging repeats; a picture with a transparent colour keeps the nearest rule.
    EXPECT_EQ(SamplePicture(whole, 8, 5, true).Height(), 5);
    whole.SetTransparent(true);
    whole.SetTransparentColor(RGBColor(0, 0, 0));
    const Bitmap keyed = SamplePicture(whole, 2, 1, true);
    EXPECT_TRUE(keyed.Transparent());
    EXPECT_EQ(keyed.ScanLine(0)[0], 0);
}

TEST(RowSampler, EveryOrientationSamplesAsItsUprightPicture) {
    // A picture stored in orientation o, sampled and turned upright, must give exactly the
    // upright picture sampled: the same nearest pixels and the same averaging areas, also along
    // the mirrored axes. Sizes shrink by uneven ratios, enlarge, or do both.
    struct Size {
        int width, height;
    };
    const Size drawSizes[] = {{17, 11}, {90, 70}, {10, 60}, {43, 61}};
    for (const int bits : {8, 24}) {
        const Bitmap stored = Pattern(61, 43, bits);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const Bitmap upright = Upright(stored, orientation);
            for (const bool smooth : {false, true}) {
                for (const Size& size : drawSizes) {
                    const Bitmap expected = SamplePicture(upright, size.width, size.height, smooth);
                    const Bitmap actual =
                        SamplePicture(stored, size.width, size.height, smooth, orientation);
                    EXPECT_TRUE(SameSheets(expected, actual))
                        << bits << " bits, orientation " << orientation << ", smooth " << smooth
                        << ", " << size.width << " x " << size.height;
                }
            }
        }
    }
}

TEST(RowSampler, NothingDrawnIsEmpty) {
    const Bitmap whole = Pattern(10, 10, 24);
    EXPECT_TRUE(SamplePicture(whole, 0, 5, false).Empty());
    EXPECT_TRUE(SamplePicture(whole, 5, -1, true).Empty());
}

}  // namespace
}  // namespace zorvik
