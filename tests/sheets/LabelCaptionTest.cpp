// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePictures.h"
#include "platform/Canvas.h"
#include "platform/LabelElision.h"
#include "platform/Paths.h"
#include "sheets/SheetDrawing.h"
#include "sheets/SheetLayout.h"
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
        DrawFileNameLabel(c.name, canvas, LabelBand(c.cell, 1, size.cy), kBlue);
        const Rect box = BoxOf(b, kBlue);  // the label's opaque box, around black text
        EXPECT_EQ(box.left, x) << c.name;
        EXPECT_EQ(box.top, c.cell.bottom - size.cy - 2) << c.name;
        EXPECT_EQ(box.right, std::min(640, x + size.cx)) << c.name;
        EXPECT_EQ(box.bottom, c.cell.bottom - 2) << c.name;
    }
}

// Long names in Latin, CJK, Arabic and emoji: shortened to their cell, every pixel the label
// paints lies inside its box and the box inside the cell; a name that fits is drawn as it is.
TEST(FileNameLabel, ElidedLabelsStayInsideTheirCell) {
    const std::string names[] = {
        "/p/IMG_20240101_123456_0042_holiday_at_the_sea.jpg",
        // 北海道の夏休みの写真です
        "/p/\xE5\x8C\x97\xE6\xB5\xB7\xE9\x81\x93\xE3\x81\xAE\xE5\xA4\x8F\xE4\xBC\x91"
        "\xE3\x81\xBF\xE3\x81\xAE\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7\xE3\x81\x99.jpg",
        // صورة العائلة في الحديقة 2024
        "/p/\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD8\xA6\xD9\x84"
        "\xD8\xA9 \xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD8\xAD\xD8\xAF\xD9\x8A\xD9\x82\xD8\xA9 "
        "2024.jpg",
        // 🎉🎂 party 🥳🎈🎁 night
        "/p/\xF0\x9F\x8E\x89\xF0\x9F\x8E\x82 party \xF0\x9F\xA5\xB3\xF0\x9F\x8E\x88"
        "\xF0\x9F\x8E\x81 night.jpg",
    };
    const Rect cells[] = {{80, 80, 159, 159}, {40, 40, 79, 69}};  // 80 x 80, and the smallest
    for (const std::string& name : names) {
        for (const Rect& cell : cells) {
            SCOPED_TRACE(name + " in a cell of " + std::to_string(cell.right - cell.left + 1));
            Bitmap b(320, 240);
            Canvas canvas(b);
            canvas.brushColor = clWhite;
            canvas.FillRect({0, 0, 320, 240});
            const std::string bare = ExtractFileName(name);
            ASSERT_GT(canvas.TextExtent(bare).cx, cell.right - cell.left) << "fits already";
            DrawFileNameLabel(name, canvas, LabelBand(cell, 1, canvas.TextExtent(bare).cy), kBlue,
                              true);
            const std::string shown = ElideMiddle(bare, cell.right - cell.left, canvas.font);
            EXPECT_NE(shown.find(kEllipsis), std::string::npos);
            EXPECT_EQ(shown.substr(shown.size() - 4), ".jpg");
            const TextSize size = canvas.TextExtent(shown);
            const int x = cell.left + (cell.right - cell.left - size.cx) / 2;
            const Rect box{x, cell.bottom - size.cy - 2, x + size.cx, cell.bottom - 2};
            EXPECT_GE(box.left, cell.left);
            EXPECT_LE(box.right, cell.right);
            EXPECT_GE(box.top, cell.top);
            int inside = 0;
            for (int y = 0; y < 240; ++y) {
                for (int px = 0; px < 320; ++px) {
                    const bool inBox =
                        px >= box.left && px < box.right && y >= box.top && y < box.bottom;
                    if (inBox) {
                        inside += b.PixelColor(px, y) != kBlue;
                        continue;
                    }
                    ASSERT_EQ(b.PixelColor(px, y), clWhite) << px << "," << y;
                }
            }
            EXPECT_GT(inside, 0) << "no text drawn";
        }
    }
    // A name that fits is not touched: the same pixels with and without shortening.
    Bitmap plain(320, 240);
    Bitmap elided(320, 240);
    for (Bitmap* b : {&plain, &elided}) {
        Canvas canvas(*b);
        canvas.brushColor = clWhite;
        canvas.FillRect({0, 0, 320, 240});
        DrawFileNameLabel("/p/a.jpg", canvas, LabelBand(cells[0], 1, canvas.TextExtent("a").cy),
                          kBlue, b == &elided);
    }
    EXPECT_EQ(std::vector<uint8_t>(plain.Bits(), plain.Bits() + plain.ByteSize()),
              std::vector<uint8_t>(elided.Bits(), elided.Bits() + elided.ByteSize()));
}

// The engine shortens labels by default; elideLabels off keeps the designed overflow.
TEST(FileNameLabel, SheetsShortenLabelsUnlessTurnedOff) {
    const std::string name = "/p/a-very-long-file-name-wider-than-its-cell.jpg";
    test::FakePictures pictures;
    pictures.AddSolid(name, 80, 60, clRed);
    TSheetOptions o;
    o.nameBackColor = kBlue;
    for (const bool elide : {true, false}) {
        SCOPED_TRACE(elide ? "shortened" : "designed");
        o.elideLabels = elide;
        TSheetMaker maker(o, {name}, pictures.Loader());
        ASSERT_TRUE(maker.ViewOnly(-1));
        // The first cell is 0..78 wide (its last column belongs to no drawing).
        const Rect box = BoxOf(maker.Sheet(), kBlue);
        EXPECT_GE(box.left, 0);
        if (elide) {
            EXPECT_LE(box.right, 79);
        } else {
            EXPECT_GT(box.right, 160);
        }
    }
    EXPECT_TRUE(TSheetOptions{}.elideLabels);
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

    // The caption's place is the same whether it has a band of its own or lies over the cells.
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "overlaid" : "in its band");
        o.overlayLabels = overlay;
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
}

// The caption is drawn after the cells: its opaque box, in the background colour, must hide the
// pictures and frames under it (a box left in the last brush colour or not painted shows them).
// Overlaid, as designed, the pictures lie under the caption.
TEST(Caption, BoxInTheBackgroundColourHidesThePicturesUnderIt) {
    const TColor kGreen = RGBColor(0, 160, 0);
    TSheetOptions o;
    o.overlayLabels = true;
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
