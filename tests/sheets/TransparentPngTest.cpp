// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "SampleFiles.h"
#include "sheets/SheetMaker.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

TEST(TransparentPng, SheetBackgroundShowsThrough) {
    test::TempDir dir;
    const TColor hole = RGBColor(10, 20, 30);
    const TColor opaque = RGBColor(200, 0, 0);
    // Left half the transparent colour, right half opaque red.
    Bitmap picture = samples::MakeSolid(80, 80, opaque);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = picture.ScanLine(y) + 3 * x;
            p[0] = GetBValue(hole);
            p[1] = GetGValue(hole);
            p[2] = GetRValue(hole);
        }
    }
    const std::string png = dir.File("holes.png");
    const std::string jpeg = dir.File("whole.jpg");
    samples::WritePng(png, picture, hole);
    samples::WriteJpeg(jpeg, samples::MakeSolid(80, 80, hole), 95);
    if (BuiltInPictureLoader()(png, TSampling{}).Failed())
        GTEST_SKIP() << "the PNG reader cannot read it yet";

    TSheetOptions o;
    o.backgroundColor = RGBColor(0, 200, 0);
    o.showFileName = false;
    TSheetMaker maker(o, {png, jpeg});
    ASSERT_TRUE(maker.ViewOnly(-1));
    const Bitmap& b = maker.Sheet();
    EXPECT_EQ(b.PixelColor(20, 40), o.backgroundColor);  // the transparent colour shows the sheet
    EXPECT_EQ(b.PixelColor(60, 40), opaque);
    // The JPEG in the next cell is drawn whole, its colour (close to hole) included.
    const TColor c = b.PixelColor(100, 40);
    EXPECT_NE(c, o.backgroundColor);
    EXPECT_LE(
        std::abs(GetRValue(c) - 10) + std::abs(GetGValue(c) - 20) + std::abs(GetBValue(c) - 30),
        12);
}

}  // namespace
}  // namespace zorvik
