// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "sheets/SheetLayout.h"
#include "sheets/SheetOptions.h"

namespace zorvik {
namespace {

TEST(SheetOptions, DefaultsAndSizes) {
    TSheetOptions o;
    EXPECT_EQ(o.sizeIndex, 0);
    EXPECT_EQ(o.divX, 8);
    EXPECT_EQ(o.divY, 6);
    EXPECT_EQ(o.prefix, "THUMB");
    EXPECT_EQ(o.jpegQuality, 50);
    EXPECT_TRUE(o.showFileName);
    EXPECT_TRUE(o.autoPrefix);
    EXPECT_TRUE(o.captionTop);
    EXPECT_FALSE(o.makeHtml);
    EXPECT_EQ(o.backgroundColor, clWhite);
    EXPECT_EQ(o.nameBackColor, clWhite);
    // Six sizes make 0 to 5 the valid range of sizeIndex, the same limits the clamp test below
    // expects.
    EXPECT_EQ(kSheetSizes.size(), 6u);
    EXPECT_STREQ(kSheetSizes[3].text, "1200 x 900");
    o.sizeIndex = 5;
    o.divX = 16;
    o.divY = 16;
    EXPECT_EQ(SheetLayout(o).CellWidth(), 100);
    EXPECT_EQ(SheetLayout(o).CellHeight(), 75);
    o.sizeIndex = 2;
    o.divX = 3;
    o.divY = 3;
    // Cell sizes are whole pixels with the remainder dropped: 1024 / 3 gives 341 and leaves one
    // column over, while 768 / 3 is exactly 256.
    EXPECT_EQ(SheetLayout(o).CellWidth(), 341);
    EXPECT_EQ(SheetLayout(o).CellHeight(), 256);
}

TEST(SheetOptions, ClampBringsEveryValueIntoRange) {
    struct Case {
        int sizeIndex, divX, divY, space, quality;
        int wantSize, wantX, wantY, wantSpace, wantQuality;
    };
    // The rows pin the limits: size 0 to 5, divisions 2 to 16, space 0 to 3, quality 1 to 100.
    // Each value moves to its nearest limit independently of the others, so divX -50 becomes 2
    // while divY 400 becomes 16.
    const Case cases[] = {
        {5, 16, 2, 3, 100, 5, 16, 2, 3, 100},  // all at the edges: unchanged
        {6, 1, 17, -1, 0, 0, 2, 16, 0, 1},     // just outside
        {-1, -50, 400, 9, 101, 0, 2, 16, 3, 100},
        {3, 8, 6, 0, 10, 3, 8, 6, 0,
         10},  // quality 10 is allowed here (the floor is the settings file's)
    };
    for (const Case& c : cases) {
        // Fresh options for each row, so no clamped value carries over into the next.
        TSheetOptions o;
        o.sizeIndex = c.sizeIndex;
        o.divX = c.divX;
        o.divY = c.divY;
        o.space = c.space;
        o.jpegQuality = c.quality;
        o.Clamp();
        EXPECT_EQ(o.sizeIndex, c.wantSize) << c.sizeIndex;
        EXPECT_EQ(o.divX, c.wantX) << c.divX;
        EXPECT_EQ(o.divY, c.wantY) << c.divY;
        EXPECT_EQ(o.space, c.wantSpace) << c.space;
        EXPECT_EQ(o.jpegQuality, c.wantQuality) << c.quality;
    }
}

TEST(SheetOptions, PageCount) {
    struct Case {
        int pictures, divX, divY, pages;
    };
    // Pages round up, and an empty list needs none. The counts sit on both sides of a full page:
    // at 16 x 16, 256 pictures fill one page and the 257th starts a second.
    const Case cases[] = {
        {0, 8, 6, 0},   {1, 8, 6, 1},     {48, 8, 6, 1},    {49, 8, 6, 2},
        {100, 8, 6, 3}, {256, 16, 16, 1}, {257, 16, 16, 2}, {4, 2, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageCount(c.pictures, c.divX, c.divY), c.pages)
            << c.pictures << " at " << c.divX << "x" << c.divY;
    }
}

}  // namespace
}  // namespace zorvik
