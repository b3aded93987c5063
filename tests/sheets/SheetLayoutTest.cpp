// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "FakePictures.h"
#include "platform/Canvas.h"
#include "platform/LabelElision.h"
#include "platform/Paths.h"
#include "platform/TextRenderer.h"
#include "sheets/SheetDrawing.h"
#include "sheets/SheetLayout.h"
#include "sheets/SheetMaker.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

// Tells whether two rectangles share a pixel, with right and bottom taken as exclusive. Rectangles
// that only touch do not overlap: one ending at right 80 and one starting at left 80 give false.
// Cell rectangles hold their last column and row, so they must go through Extent first or a
// one-pixel overlap at their far edge would be missed.
bool Overlap(const Rect& a, const Rect& b) {
    // An empty rectangle covers nothing, yet the comparison below would count one that lies
    // strictly inside another. A label of no lines, {0, 77, 79, 77}, in the area {0, 0, 80, 80} is
    // such a case.
    if (a.Width() <= 0 || a.Height() <= 0 || b.Width() <= 0 || b.Height() <= 0) return false;
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The whole extent of a cell as TSheetLayout::Cell gives it (its last column and row included).
Rect Extent(const Rect& cell) { return {cell.left, cell.top, cell.right + 1, cell.bottom + 1}; }

// Builds the layout input from plain numbers, so the geometry tests need neither options nor
// fonts. The space field keeps its default; a test that wants an inset sets it on the result.
TLayoutParams Params(int width, int height, int divX, int divY, int labelLines, int captionHeight,
                     bool captionTop, bool overlay) {
    TLayoutParams s;
    s.sheetWidth = width;
    s.sheetHeight = height;
    s.divX = divX;
    s.divY = divY;
    s.labelLines = labelLines;
    // A fixed line height, not a measured one, keeps the expected rectangles in the tests
    // independent of the font. The check of label.Height() against labelLines * 13 relies on the
    // same number.
    s.labelLineHeight = 13;
    s.captionHeight = captionHeight;
    s.captionTop = captionTop;
    s.overlay = overlay;
    return s;
}

// Pins the edge convention as well as the positions. Cell gives its last column and row as right
// and bottom, while PictureArea and Caption end one past theirs. Label mixes the two: its right is
// the cell's inclusive right, but its height is exactly the lines times the line height.
TEST(SheetLayout, RectanglesOfACell) {
    struct Case {
        const char* name;
        TLayoutParams params;
        int row, column;
        Rect cell, area, label, caption;
    };
    // Worked for one label line at 8 x 6: a cell is 640 / 8 = 80 by 480 / 6 = 80, so cell (0, 0)
    // ends at 79. The label ends 2 above that, at 77, and starts 13 higher, at 64, which is also
    // where the picture area stops. With a caption of 20 outside the grid the cell height becomes
    // (480 - 20) / 6 = 76, so row 5 starts at 20 + 5 * 76 = 400 under a top caption and at 380
    // over a bottom one.
    const Case cases[] = {
        {"no labels, no caption: the designed cells",
         Params(640, 480, 8, 6, 0, 0, true, false),
         5,
         7,
         {560, 400, 639, 479},
         {560, 400, 640, 480},
         {560, 477, 639, 477},
         {0, 0, 640, 0}},
        {"a remainder stays outside the cells",
         Params(1024, 768, 3, 7, 0, 0, true, false),
         6,
         2,
         {682, 654, 1022, 762},
         {682, 654, 1023, 763},
         {682, 760, 1022, 760},
         {0, 0, 1024, 0}},
        {"one label line: the picture ends where the label begins",
         Params(640, 480, 8, 6, 1, 0, true, false),
         0,
         0,
         {0, 0, 79, 79},
         {0, 0, 80, 64},
         {0, 64, 79, 77},
         {0, 0, 640, 0}},
        {"two label lines",
         Params(640, 480, 8, 6, 2, 0, true, false),
         1,
         1,
         {80, 80, 159, 159},
         {80, 80, 160, 131},
         {80, 131, 159, 157},
         {0, 0, 640, 0}},
        {"a caption at the top: the grid starts under it",
         Params(640, 480, 8, 6, 1, 20, true, false),
         0,
         0,
         {0, 20, 79, 95},
         {0, 20, 80, 80},
         {0, 80, 79, 93},
         {0, 0, 640, 20}},
        {"a caption at the top, the last cell",
         Params(640, 480, 8, 6, 1, 20, true, false),
         5,
         7,
         {560, 400, 639, 475},
         {560, 400, 640, 460},
         {560, 460, 639, 473},
         {0, 0, 640, 20}},
        {"a caption at the bottom: the grid ends over it",
         Params(640, 480, 8, 6, 1, 20, false, false),
         5,
         7,
         {560, 380, 639, 455},
         {560, 380, 640, 440},
         {560, 440, 639, 453},
         {0, 460, 640, 480}},
        {"overlaid: the designed cells under the label and the caption",
         Params(640, 480, 8, 6, 1, 20, false, true),
         5,
         7,
         {560, 400, 639, 479},
         {560, 400, 640, 480},
         {560, 464, 639, 477},
         {0, 460, 640, 480}},
        {"a label taller than its cell leaves no room for the picture",
         Params(640, 480, 16, 16, 3, 0, true, false),
         0,
         0,
         {0, 0, 39, 29},
         {0, 0, 40, 0},
         {0, -12, 39, 27},
         {0, 0, 640, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSheetLayout layout(c.params);
        EXPECT_EQ(layout.Cell(c.row, c.column), c.cell);
        EXPECT_EQ(layout.PictureArea(c.row, c.column), c.area);
        // The width and height are asked for without a row or column, so they must match the area
        // of whichever cell the case names.
        EXPECT_EQ(layout.PictureAreaWidth(), c.area.Width());
        EXPECT_EQ(layout.PictureAreaHeight(), c.area.Height());
        EXPECT_EQ(layout.Label(c.row, c.column), c.label);
        EXPECT_EQ(layout.Caption(), c.caption);
    }
    // The picture rectangle moves with the grid; the space insets it as designed.
    const TSheetLayout top(Params(640, 480, 8, 6, 1, 20, true, false));
    // The fitted bounds are an offset and a size, not two corners. Cell (1, 1) starts at x 80 and
    // y 20 + 76 = 96, so an offset of (0, 10) and a size of 80 x 60 give 80, 106 to 160, 166.
    EXPECT_EQ(top.PictureRect(1, 1, {0, 10, 80, 60}), (Rect{80, 106, 160, 166}));
    TLayoutParams spaced = Params(640, 480, 8, 6, 0, 0, true, false);
    spaced.space = 2;
    // A space of 2 moves the left and top edges in by 2 and the right and bottom edges in by 4: 0,
    // 10 to 80, 70 becomes 2, 12 to 76, 66.
    EXPECT_EQ(TSheetLayout(spaced).PictureRect(0, 0, {0, 10, 80, 60}), (Rect{2, 12, 76, 66}));
    // A caption taller than the sheet still leaves every row of cells a pixel.
    const TSheetLayout huge(Params(640, 480, 8, 6, 1, 1000, false, false));
    // 480 - 1000 is negative, so the height has to be held at 1. The label then takes more than
    // the cell has, and the picture area is held at 0 instead of going negative.
    EXPECT_EQ(huge.CellHeight(), 1);
    EXPECT_EQ(huge.PictureAreaHeight(), 0);
}

// Whatever the sheet, grid, labels and caption: equal cells side by side inside the sheet, none
// under the caption, and in each the picture area above the label band.
TEST(SheetLayout, NothingLiesUnderTheCaptionOrTheLabels) {
    // The combinations are gathered first and checked in one flat loop below. Both divisions start
    // at 2 because the checks read the neighbours Cell(0, 1) and Cell(1, 0).
    std::vector<TLayoutParams> cases;
    for (const TSheetSize& size : kSheetSizes) {
        for (const int divX : {2, 3, 16}) {
            for (const int divY : {2, 7, 16}) {
                for (const int lines : {0, 1, 2}) {
                    for (const int caption : {0, 14, 61}) {
                        for (const bool top : {true, false})
                            cases.push_back(Params(size.width, size.height, divX, divY, lines,
                                                   caption, top, false));
                    }
                }
            }
        }
    }
    for (const TLayoutParams& params : cases) {
        const TSheetLayout l(params);
        SCOPED_TRACE(std::to_string(params.sheetWidth) + "x" + std::to_string(params.sheetHeight) +
                     " at " + std::to_string(params.divX) + "x" + std::to_string(params.divY) +
                     ", label lines " + std::to_string(params.labelLines) + ", caption " +
                     std::to_string(params.captionHeight) +
                     (params.captionTop ? " top" : " bottom"));
        const int band = params.captionHeight;
        const Rect first = l.Cell(0, 0);
        // The last cell is where rounding and the bottom caption show, so the limits are checked
        // there. Its right edge may fall short of the sheet's: 1024 / 3 = 341 leaves column 1023
        // unused, hence the "at most" comparisons.
        const Rect last = l.Cell(params.divY - 1, params.divX - 1);
        ASSERT_EQ(first.left, 0);
        ASSERT_EQ(first.top, params.captionTop ? band : 0);
        ASSERT_LE(last.right, params.sheetWidth - 1);
        ASSERT_LE(last.bottom, params.sheetHeight - 1 - (params.captionTop ? 0 : band));
        ASSERT_EQ(l.Cell(0, 1).left, first.right + 1);
        ASSERT_EQ(l.Cell(1, 0).top, first.bottom + 1);
        // With a caption height of 0 these two checks hold by themselves, since Overlap reports
        // false for an empty rectangle.
        ASSERT_FALSE(Overlap(Extent(first), l.Caption()));
        ASSERT_FALSE(Overlap(Extent(last), l.Caption()));
        const Rect area = l.PictureArea(params.divY - 1, params.divX - 1);
        const Rect label = l.Label(params.divY - 1, params.divX - 1);
        ASSERT_EQ(area.top, last.top);
        // Without labels the picture area takes the whole cell. The empty label rectangle still
        // sits 2 above the cell's last row, so the comparison of area.bottom with label.top must
        // be skipped.
        if (params.labelLines == 0) {
            ASSERT_EQ(area, Extent(last));
            continue;
        }
        ASSERT_EQ(label.Height(), params.labelLines * 13);
        ASSERT_FALSE(Overlap(area, label));
        // Two label lines in the smallest cells leave no room for a picture at all.
        ASSERT_GE(area.Height(), 0);
        // When the label band is taller than the room in the cell, the area is cut to height 0 at
        // the cell's top and the label may start above it, so the two edges meet only if there is
        // a picture area. Two lines need 2 * 13 + 3 = 29 pixels, and a 480-pixel sheet with a
        // caption of 61 and 16 rows has cells of only 26.
        if (area.Height() > 0) {
            ASSERT_EQ(area.bottom, label.top);
        }
    }
}

// Checks the step from options to layout numbers. The expected values are computed from
// MeasureText with the same fonts, so they hold whatever fonts the machine has. The options object
// is changed as the test goes on, so each block builds on the settings before it.
TEST(SheetLayout, MeasuresTheLabelsAndTheCaptionOfTheOptions) {
    TSheetOptions o;
    // Measuring an empty text still yields the height of a line. A height of 0 would make the
    // label expectations below say nothing about the font, so the test stops there.
    const int line = MeasureText(o.nameFont, "").cy;
    ASSERT_GT(line, 0);
    TSheetLayout l = SheetLayout(o);
    EXPECT_EQ(l.Params().labelLines, 1);
    EXPECT_EQ(l.Params().labelLineHeight, line);
    EXPECT_EQ(l.CellHeight(), 80);
    EXPECT_EQ(l.PictureAreaHeight(), 80 - line - 3);
    // The second argument sets the number of label lines, where the call without it uses one.
    EXPECT_EQ(SheetLayout(o, 2).PictureAreaHeight(), 80 - 2 * line - 3);

    o.showFileName = false;
    EXPECT_EQ(SheetLayout(o).PictureAreaHeight(), 80);

    o.sizeIndex = 5;
    o.captionText = "Holiday 2026";
    o.captionFont.height = 30;
    const int caption = MeasureText(o.captionFont, o.captionText).cy;
    ASSERT_GT(caption, 30);
    l = SheetLayout(o);
    // File names are still switched off here, so only the caption takes room from the 1200 pixels
    // of size 5.
    EXPECT_EQ(l.CellHeight(), (1200 - caption) / 6);
    EXPECT_EQ(l.Caption(), (Rect{0, 0, 1600, caption}));

    o.overlayLabels = true;
    l = SheetLayout(o);
    // Overlaid, the caption keeps its rectangle but no longer shortens the grid: 1200 / 6 = 200.
    EXPECT_EQ(l.CellHeight(), 200);
    EXPECT_EQ(l.Caption(), (Rect{0, 0, 1600, caption}));
    EXPECT_FALSE(TSheetOptions{}.overlayLabels);
}

// The three colours must stay different from one another, as the tests below tell paper, label box
// and photo apart by exact pixel colour.
const TColor kPaper = RGBColor(250, 248, 240);
const TColor kLabelBox = RGBColor(255, 255, 200);
const TColor kPhoto = RGBColor(40, 110, 200);

// Photos, names and options for a 2 x 2 sheet with 320 x 240 cells. The photos are taller than
// wide and higher than a cell, so when fitted they are bound by the height and reach down to where
// an overlaid label lies. The last name is long, so that elision has something to shorten.
struct Portraits {
    test::FakePictures pictures;
    StringList names;
    TSheetOptions options;
    Portraits() {
        const struct {
            const char* name;
            int width, height;
        } photos[] = {
            {"/p/summer trip.jpg", 300, 400},
            {"/p/narrow.bmp", 120, 420},
            {"/p/portrait.png", 600, 800},
            {"/p/a long name for a portrait photo of the harbour.jpg", 333, 500},
        };
        for (const auto& p : photos) {
            names.push_back(p.name);
            pictures.AddSolid(p.name, p.width, p.height, kPhoto);
        }
        options.divX = 2;
        options.divY = 2;
        options.backgroundColor = kPaper;
        options.nameBackColor = kLabelBox;
        options.captionText = "Zorvik demo: four portrait photos";
        options.captionFont.color = clRed;
        options.captionFont.height = 24;
    }
};

// text drawn alone in font on a box of back; true when the sheet shows exactly that at (x, y)
// and the text has ink there.
bool ShowsWhole(const Bitmap& sheet, int x, int y, const std::string& text, const Font& font,
                TColor back) {
    const TextSize size = MeasureText(font, text);
    // A text that measures 0 still gets a bitmap of one pixel. The loops then do not run, ink
    // stays 0 and the result is false.
    Bitmap alone(std::max(size.cx, 1), std::max(size.cy, 1));
    Canvas canvas(alone);
    canvas.font = font;
    canvas.brushColor = back;
    canvas.TextOut(0, 0, text);
    int ink = 0;
    for (int j = 0; j < size.cy; ++j) {
        for (int i = 0; i < size.cx; ++i) {
            const int sx = x + i;
            const int sy = y + j;
            // Text that runs off the sheet is not shown whole; the test also keeps PixelColor from
            // being asked for a pixel outside it.
            if (sx < 0 || sy < 0 || sx >= sheet.Width() || sy >= sheet.Height()) return false;
            if (sheet.PixelColor(sx, sy) != alone.PixelColor(i, j)) return false;
            ink += alone.PixelColor(i, j) != back;
        }
    }
    // Without the ink count, a text that drew nothing would match a plain patch of the background
    // and pass as shown.
    return ink > 0;
}

struct Seen {
    int wholePictures = 0;  // drawn rectangles of the photo's colour to the last pixel
    int wholeLabels = 0;    // labels that show all of their text
    bool wholeCaption = false;
};

// Judges a drawn sheet from its pixels, using the maker's own layout for the expected places. It
// takes the four pictures in row order on two columns, so picture 2 is row 1, column 0.
Seen Look(const Portraits& s, const TSheetMaker& maker) {
    const Bitmap& sheet = maker.Sheet();
    const TSheetLayout& layout = maker.Layout();
    Seen seen;
    for (int n = 0; n < 4; ++n) {
        const int row = n / 2;
        const int column = n % 2;
        const std::string& name = s.names[static_cast<size_t>(n)];
        // Where the picture goes, and the same found from the sheet: the box of the photo's
        // colour in the cell.
        TFitBounds fitted;
        const TPictureRead photo = s.pictures.Loader()(name, {});
        EXPECT_TRUE(FitPicture(photo.width, photo.height, layout.PictureAreaWidth(),
                               layout.PictureAreaHeight(), fitted));
        const Rect drawn = layout.PictureRect(row, column, fitted);
        const Rect cell = Extent(layout.Cell(row, column));
        // Starts inside out, so that the first photo pixel sets all four edges through min and
        // max. If the cell has no such pixel, the box stays inverted and cannot equal the drawn
        // rectangle.
        Rect box{cell.right, cell.bottom, cell.left, cell.top};
        bool whole = drawn.Width() > 0 && drawn.Height() > 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                const bool inDrawn =
                    x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
                const bool isPhoto = sheet.PixelColor(x, y) == kPhoto;
                if (inDrawn && !isPhoto) whole = false;
                if (!isPhoto) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
        // Both conditions are needed: whole fails when something covers a pixel inside the
        // rectangle, and the box differs when the photo's colour spills outside it within the
        // cell.
        if (whole && box == drawn) ++seen.wholePictures;

        const Rect label = layout.Label(row, column);
        // The label is compared with its shortened text, so a long name counts as whole when its
        // elided form is fully visible.
        const std::string text =
            ElideMiddle(ExtractFileName(name), label.Width(), s.options.nameFont);
        Font labelFont = s.options.nameFont;
        labelFont.color = clBlack;
        const int width = MeasureText(labelFont, text).cx;
        // The text is centred in the label but never starts left of it. A 60-pixel text in a
        // 319-pixel label starts (319 - 60) / 2 = 129 to the right of its edge.
        const int x = std::max(label.left, label.left + (label.Width() - width) / 2);
        seen.wholeLabels += ShowsWhole(sheet, x, label.top, text, labelFont, kLabelBox);
    }
    const Rect caption = layout.Caption();
    const int width = MeasureText(s.options.captionFont, s.options.captionText).cx;
    // The caption stands on the sheet's background colour, so the comparison text is drawn on
    // kPaper and not on the label box colour.
    seen.wholeCaption = ShowsWhole(sheet, (caption.Width() - width) / 2, caption.top,
                                   s.options.captionText, s.options.captionFont, kPaper);
    return seen;
}

// Four portrait photos of one flat colour on a 2 x 2 sheet with names and a caption: each photo
// is drawn whole, in its colour to the last pixel, and every label and the caption show all of
// their text. Overlaid, as designed, the labels cover the photos' bottoms and a caption at the
// bottom covers labels of the lower row.
TEST(SheetLayout, LabelsAndCaptionCoverNoPicture) {
    for (const bool captionTop : {false, true}) {
        for (const bool overlay : {false, true}) {
            SCOPED_TRACE(std::string(captionTop ? "caption at the top" : "caption at the bottom") +
                         (overlay ? ", overlaid" : ""));
            Portraits s;
            s.options.captionTop = captionTop;
            s.options.overlayLabels = overlay;
            TSheetMaker maker(s.options, s.names, s.pictures.Loader());
            ASSERT_TRUE(maker.ViewOnly(0));
            const Seen seen = Look(s, maker);
            if (!overlay) {
                EXPECT_EQ(seen.wholePictures, 4);
                EXPECT_EQ(seen.wholeLabels, 4);
                EXPECT_TRUE(seen.wholeCaption);
            } else {
                // The label of each cell hides the lower rows of its photo, so none is whole. The
                // number of whole labels is checked only for a bottom caption, which covers text
                // in the lower row.
                EXPECT_EQ(seen.wholePictures, 0);
                if (!captionTop) {
                    EXPECT_LT(seen.wholeLabels, 4);
                }
            }
        }
    }
}

// Overlaid, a sheet is the designed one: frames, pictures, labels and caption where the designed
// rules put them. With no labels and no caption the default is the same sheet, to the pixel.
TEST(SheetLayout, OverlaidIsTheDesignedSheet) {
    const TColor colours[] = {clRed, RGBColor(0, 128, 0), kPhoto};
    const int sizes[][2] = {{300, 400}, {640, 200}, {90, 90}};
    struct Case {
        const char* name;
        bool labels;
        const char* caption;
        bool captionTop;
        bool overlay;
    };
    const Case cases[] = {
        {"labels and a caption at the top, overlaid", true, "Holiday 2026", true, true},
        {"labels and a caption at the bottom, overlaid", true, "Holiday 2026", false, true},
        {"neither labels nor caption", false, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePictures pictures;
        TSheetOptions o;
        o.divX = 3;
        o.divY = 2;
        o.space = 1;
        o.smooth = false;
        o.backgroundColor = kPaper;
        o.nameBackColor = kLabelBox;
        o.showFileName = c.labels;
        o.captionText = c.caption;
        o.captionTop = c.captionTop;
        o.captionFont.height = 20;
        o.overlayLabels = c.overlay;
        StringList names;
        // Five pictures for six cells, so the last cell must stay plain paper without a frame. The
        // sizes cover a portrait, a wide picture and one smaller than the cell.
        for (int i = 0; i < 5; ++i) {
            names.push_back("/p/picture number " + std::to_string(i) + " with a long name.jpg");
            pictures.AddSolid(names.back(), sizes[i % 3][0], sizes[i % 3][1], colours[i % 3]);
        }
        TSheetMaker maker(o, names, pictures.Loader());
        ASSERT_TRUE(maker.ViewOnly(0));

        // The designed drawing, step by step: cells of 640 / 3 by 480 / 2 over the whole sheet.
        Bitmap designed(640, 480);
        Canvas canvas(designed);
        canvas.brushColor = kPaper;
        canvas.FillRect({0, 0, 640, 480});
        canvas.font = o.nameFont;
        // Integer division gives 213, so three columns fill 639 pixels and the last column of the
        // sheet stays paper.
        const int cw = 640 / 3;
        const int ch = 480 / 2;
        for (int n = 0; n < 5; ++n) {
            const int row = n / 3;
            const int column = n % 3;
            TFitBounds fitted;
            ASSERT_TRUE(FitPicture(sizes[n % 3][0], sizes[n % 3][1], cw, ch, fitted));
            const Rect cell = CellRect(row, column, cw, ch);
            // The frame and the fill both take the brush colour, so it is set before each. The
            // order matters too: the picture goes over the frame, the label over the picture and
            // the caption over everything.
            canvas.brushColor = clBlack;
            canvas.FrameRect(cell);
            canvas.brushColor = colours[n % 3];
            canvas.FillRect(PictureRect(row, column, cw, ch, fitted, 1));
            if (c.labels) {
                const int line = canvas.TextExtent("").cy;
                DrawFileNameLabel(names[static_cast<size_t>(n)], canvas, LabelBand(cell, 1, line),
                                  kLabelBox, true);
            }
        }
        if (!std::string(c.caption).empty()) {
            const int height = MeasureText(o.captionFont, c.caption).cy;
            DrawCaption(canvas, c.caption, o.captionFont,
                        {0, c.captionTop ? 0 : 480 - height, 640, c.captionTop ? height : 480},
                        kPaper);
        }
        const Bitmap& sheet = maker.Sheet();
        ASSERT_EQ(sheet.ByteSize(), designed.ByteSize());
        // Counting the differences gives one failure with a total instead of one for each wrong
        // pixel.
        int differing = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x)
                differing += sheet.PixelColor(x, y) != designed.PixelColor(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

// The map's areas cover whole cells, label band included, wherever the grid lies.
TEST(SheetLayout, MapAreasCoverTheWholeCells) {
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "overlaid" : "caption in its band");
        test::TempDir dir;
        Portraits s;
        s.options.captionTop = true;
        s.options.overlayLabels = overlay;
        s.options.makeHtml = true;
        s.options.outputFolder = dir.Path();
        TSheetMaker maker(s.options, s.names, s.pictures.Loader());
        ASSERT_TRUE(maker.Make().completed);
        const std::string page = test::ReadFileText(dir.File("THUMB-00000.html"));
        // The regex iterator keeps a pointer to this object and iterators into page, so both must
        // be named and outlive the loop.
        const std::regex area("COORDS=\"([0-9,]+)\"");
        std::vector<std::string> coords;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), area);
             it != std::sregex_iterator(); ++it) {
            coords.push_back((*it)[1]);
        }
        const int caption = MeasureText(s.options.captionFont, s.options.captionText).cy;
        const int top = overlay ? 0 : caption;
        const int height = overlay ? 240 : (480 - caption) / 2;
        const auto numbers = [](int l, int t, int r, int b) {
            return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                   std::to_string(b);
        };
        // Comparing whole vectors also checks the number of areas and their row order. The right
        // and bottom values are inclusive: overlaid, the areas are 0,0,319,239 then 320,0,639,239
        // then 0,240,319,479 then 320,240,639,479. In its own band the caption shifts the first
        // row down and shortens both rows.
        EXPECT_EQ(coords, (std::vector<std::string>{
                              numbers(0, top, 319, top + height - 1),
                              numbers(320, top, 639, top + height - 1),
                              numbers(0, top + height, 319, top + 2 * height - 1),
                              numbers(320, top + height, 639, top + 2 * height - 1),
                          }));
        // The label band lies inside its cell's area.
        const Rect label = maker.Layout().Label(1, 1);
        EXPECT_GE(label.top, top + height);
        EXPECT_LE(label.bottom, top + 2 * height - 1);
    }
}

}  // namespace
}  // namespace zorvik
