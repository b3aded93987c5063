// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "FakePictures.h"
#include "platform/Canvas.h"
#include "sheets/SheetDrawing.h"
#include "sheets/SheetMaker.h"

namespace zorvik {
namespace {

const TColor kBlue = RGBColor(0, 0, 255);

// Bounding box of the pixels of one colour; empty when there are none.
Rect BoxOf(const Bitmap& b, TColor color) {
    Rect box{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (b.PixelColor(x, y) != color) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

TEST(FileNameLabel, CentredUnderTheCellButNeverLeftOfIt) {
    struct Case {
        std::string name;
        Rect cell;
    };
    const Case cases[] = {
        {"/p/a.jpg", {0, 0, 79, 79}},
        {"/p/a.jpg", {80, 80, 159, 159}},
        {"/p/a-very-long-file-name-wider-than-its-cell.jpg", {0, 0, 79, 79}},
        {"/p/a-very-long-file-name-wider-than-its-cell.jpg", {80, 0, 159, 79}},
    };
    for (const Case& c : cases) {
        Bitmap b(640, 480);
        Canvas canvas(b);
        canvas.brushColor = clWhite;
        canvas.FillRect({0, 0, 640, 480});
        const std::string bare = c.name.substr(3);
        const TextSize size = canvas.TextExtent(bare);
        ASSERT_GT(size.cx, 0);
        int x = c.cell.left + (c.cell.right - c.cell.left - size.cx) / 2;
        if (x < c.cell.left) x = c.cell.left;
        if (size.cx > 79) {
            EXPECT_EQ(x, c.cell.left);
        } else {
            EXPECT_GT(x, c.cell.left);
        }
        DrawFileNameLabel(c.name, canvas, c.cell, kBlue);
        const Rect box = BoxOf(b, kBlue);  // the label's opaque box, around black text
        EXPECT_EQ(box.left, x) << c.name;
        EXPECT_EQ(box.top, c.cell.bottom - size.cy - 2) << c.name;
        EXPECT_EQ(box.right, std::min(640, x + size.cx)) << c.name;
        EXPECT_EQ(box.bottom, c.cell.bottom - 2) << c.name;
    }
}

TEST(Caption, CentredAtTheTopOrTouchingTheBottom) {
    TSheetOptions o;
    o.backgroundColor = clWhite;
    o.captionText = "Holiday 2026";
    o.captionFont.color = clRed;
    o.captionFont.height = 24;
    Bitmap probe(10, 10);
    Canvas measure(probe);
    measure.font = o.captionFont;
    const TextSize size = measure.TextExtent(o.captionText);
    ASSERT_GT(size.cx, 0);

    Rect ink[2];
    for (bool top : {true, false}) {
        o.captionTop = top;
        TSheetMaker maker(o, {}, test::FakePictures().Loader());
        ASSERT_TRUE(maker.ViewOnly(-1));
        ink[top ? 0 : 1] = BoxOf(maker.Sheet(), clRed);
        ASSERT_LT(ink[top ? 0 : 1].left, ink[top ? 0 : 1].right) << "no caption drawn";
        // The caption's box takes the background colour: only ink and background remain.
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const TColor c = maker.Sheet().PixelColor(x, y);
                ASSERT_TRUE(c == clWhite || GetRValue(c) > GetGValue(c)) << x << "," << y;
            }
        }
    }
    // At the top the text box starts at row 0; at the bottom it ends at the last row, so the
    // same ink lies 480 - text height lower.
    const Rect& atTop = ink[0];
    const Rect& atBottom = ink[1];
    EXPECT_EQ(atBottom.top - atTop.top, 480 - size.cy);
    EXPECT_EQ(atBottom.left, atTop.left);
    EXPECT_LT(atTop.top, size.cy);
    // Centred on the sheet's width: the ink lies within the measured text at (640 - width) / 2.
    const int x = (640 - size.cx) / 2;
    EXPECT_GE(atTop.left, x);
    EXPECT_LE(atTop.right, x + size.cx);
    EXPECT_NEAR((atTop.left + atTop.right) / 2.0, 320.0, 12.0);
}

// The caption is drawn after the cells: its opaque box, in the background colour, must hide the
// pictures and frames under it (a box left in the last brush colour or not painted shows them).
TEST(Caption, BoxInTheBackgroundColourHidesThePicturesUnderIt) {
    const TColor kGreen = RGBColor(0, 160, 0);
    TSheetOptions o;
    o.backgroundColor = kGreen;
    o.divX = 2;
    o.divY = 2;
    o.showFileName = false;
    o.captionText = "Holiday 2026";
    o.captionFont.color = clRed;
    o.captionFont.height = 24;
    test::FakePictures pictures;
    StringList names;
    for (const char* name : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}) {
        pictures.AddSolid(name, 320, 240, kBlue);
        names.push_back(name);
    }
    Bitmap probe(10, 10);
    Canvas measure(probe);
    measure.font = o.captionFont;
    const TextSize size = measure.TextExtent(o.captionText);
    ASSERT_GT(size.cx, 0);

    for (bool top : {true, false}) {
        SCOPED_TRACE(top ? "top" : "bottom");
        o.captionTop = top;
        TSheetMaker maker(o, names, pictures.Loader());
        ASSERT_TRUE(maker.ViewOnly(0));
        const Bitmap& sheet = maker.Sheet();
        const int left = (640 - size.cx) / 2;
        const Rect box{left, top ? 0 : 480 - size.cy, left + size.cx, top ? size.cy : 480};
        // Beside the box the pictures fill the sheet.
        EXPECT_EQ(sheet.PixelColor(box.left - 10, box.top + size.cy / 2), kBlue);
        EXPECT_EQ(sheet.PixelColor(box.right + 10, box.top + size.cy / 2), kBlue);
        // Inside it only the background and red ink (blended over the background) remain.
        int background = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const TColor c = sheet.PixelColor(x, y);
                if (c == kGreen) {
                    ++background;
                    continue;
                }
                ASSERT_EQ(GetBValue(c), 0) << x << "," << y;
                ASSERT_GT(GetRValue(c), 0) << x << "," << y;
            }
        }
        EXPECT_GT(background, size.cx * size.cy / 2);
    }
}

TEST(Caption, EmptyCaptionAndLabelsOff) {
    TSheetOptions o;
    o.showFileName = false;
    test::FakePictures pictures;
    pictures.AddSolid("/p/a.jpg", 80, 80, clRed);
    TSheetMaker maker(o, {"/p/a.jpg"}, pictures.Loader());
    ASSERT_TRUE(maker.ViewOnly(-1));
    // Only background, the frame and the picture: no label, no caption.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const TColor c = maker.Sheet().PixelColor(x, y);
            ASSERT_TRUE(c == clWhite || c == clRed || c == clBlack) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace zorvik
