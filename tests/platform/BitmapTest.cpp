// SPDX-License-Identifier: MIT
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"

namespace zorvik {
namespace {

// Exercises the in-memory bitmap: row layout, size limits, resizing, palette lookup, transparency
// and copying, and then the colour helpers it relies on. The tests write raw bytes through
// ScanLine and read them back through PixelIndex or PixelColor, so they pin down the byte and bit
// order that drawing code depends on.
TEST(BitmapTest, RowsArePaddedToFourBytes) {
    struct Case {
        int width, bits;
        size_t stride;
    };
    for (const Case& c : {Case{1, 1, 4}, Case{33, 1, 8}, Case{7, 4, 4}, Case{9, 4, 8},
                          Case{5, 8, 8}, Case{1, 24, 4}, Case{5, 24, 16}, Case{3, 32, 12}}) {
        // The stride is the row's bits rounded up to whole 32-bit units: 33 pixels at 1 bit need 5
        // bytes and take 8, while 5 pixels at 24 bits need 15 and take 16.
        Bitmap b(c.width, 2, c.bits);
        EXPECT_EQ(b.Stride(), c.stride) << c.width << " px at " << c.bits;
        EXPECT_EQ(b.ByteSize(), c.stride * 2);
    }
}

TEST(BitmapTest, ZeroSizeIsEmpty) {
    Bitmap b;
    EXPECT_TRUE(b.Empty());
    b.SetSize(10, 0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.ByteSize(), 0u);
}

TEST(BitmapTest, BitmapsWithoutPixelsResizeAndConvert) {
    Bitmap b(0, 5, 24);
    // A bitmap without pixels still keeps the side that is not zero.
    EXPECT_EQ(b.To24().Height(), 5);
    b.SetSize(3, 3);
    EXPECT_EQ(b.PixelColor(2, 2), clBlack);
    Bitmap p(4, 0, 8);
    p.SetPixelFormat(24);
    EXPECT_TRUE(p.Empty());
}

TEST(BitmapTest, RefusesSizesAboveThePixelLimitBeforeAllocating) {
    // This asks for 2^28 + 2^15 pixels; the last check below is exactly 2^28, which is still
    // allowed.
    EXPECT_THROW(Bitmap(1 << 15, (1 << 13) + 1, 24), EInvalidGraphic);
    EXPECT_THROW(Bitmap(-1, 5, 24), EInvalidGraphic);
    EXPECT_THROW(Bitmap(5, 5, 16), EInvalidGraphic);
    EXPECT_TRUE(BitmapSizeAllowed(1 << 14, 1 << 14, 32));
}

TEST(BitmapTest, SetSizeKeepsTheOverlappingPixels) {
    Bitmap b(3, 3, 24);
    b.ScanLine(1)[3] = 7;  // pixel (1, 1), blue
    // The stride grows from 12 to 16 bytes here, so rows have to be copied one by one; a single
    // block copy would shift row 1.
    b.SetSize(5, 2);
    EXPECT_EQ(b.ScanLine(1)[3], 7);
    EXPECT_EQ(b.ScanLine(1)[12], 0);
}

TEST(BitmapTest, PaletteBitmapsConvertToTwentyFourBits) {
    Bitmap b(9, 1, 4);
    // RGBQuad lists blue first, so entry 1 is RGBColor(0x10, 0x20, 0x30).
    b.SetPalette({RGBQuad{0, 0, 0, 0}, RGBQuad{0x30, 0x20, 0x10, 0}});
    b.ScanLine(0)[4] = 0x01;  // pixel 8 takes entry 0 (high nibble), pixel 9 does not exist
    b.ScanLine(0)[0] = 0x10;  // pixel 0 takes entry 1
    b.SetTransparent(true);
    b.SetTransparentColor(PaletteIndexColor(1));
    EXPECT_TRUE(b.IsTransparentPixel(0, 0));
    EXPECT_FALSE(b.IsTransparentPixel(1, 0));

    const Bitmap c = b.To24();
    EXPECT_EQ(c.BitCount(), 24);
    EXPECT_EQ(c.PixelColor(0, 0), RGBColor(0x10, 0x20, 0x30));
    EXPECT_EQ(c.PixelColor(1, 0), clBlack);
    EXPECT_TRUE(c.Transparent());
    // Without a palette an index means nothing, so the conversion turns the key into the colour of
    // entry 1.
    EXPECT_EQ(c.TransparentColor(), RGBColor(0x10, 0x20, 0x30));
    EXPECT_TRUE(c.IsTransparentPixel(0, 0));
}

TEST(BitmapTest, OneBitPixelsAreMostSignificantFirst) {
    Bitmap b(10, 1, 1);
    b.SetPalette({RGBQuad{0, 0, 0, 0}, RGBQuad{255, 255, 255, 0}});
    b.ScanLine(0)[0] = 0x80;
    // Bit 6 of the second byte is pixel 8 + 1 = 9.
    b.ScanLine(0)[1] = 0x40;
    EXPECT_EQ(b.PixelIndex(0, 0), 1);
    EXPECT_EQ(b.PixelIndex(1, 0), 0);
    EXPECT_EQ(b.PixelIndex(9, 0), 1);
    EXPECT_EQ(b.PixelColor(9, 0), clWhite);
}

TEST(BitmapTest, AssignCopiesEverythingButTheHandler) {
    Bitmap a(2, 2, 8);
    a.SetPalette({RGBQuad{1, 2, 3, 0}});
    a.SetTransparent(true);
    a.SetTransparentColor(PaletteIndexColor(0));
    Bitmap b;
    int calls = 0;
    b.OnProgress = [&](ProgressStage, int) { ++calls; };
    b.Assign(a);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.BitCount(), 8);
    EXPECT_EQ(b.Palette(), a.Palette());
    EXPECT_TRUE(b.Transparent());
    // The source has no handler, so a plain copy of all members would have cleared this one.
    ASSERT_TRUE(b.OnProgress);
}

TEST(ColorTest, SystemColoursResolveToDesktopColours) {
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), RGBColor(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clNone), clBlack);
    EXPECT_TRUE(IsPaletteIndexColor(PaletteIndexColor(5)));
    EXPECT_EQ(PaletteIndexOf(PaletteIndexColor(5)), 5);
}

}  // namespace
}  // namespace zorvik
