// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picturelist/Counts.h"
#include "picturelist/PreviewGeometry.h"
#include "sheets/SheetLayout.h"

namespace zorvik {
namespace {

// Pins down the figures derived from a picture list and the sheet options: the number of sheets,
// the count texts, the cell size and which commands are enabled, then the preview's grid lines and
// the place of a name label. Each row of the first table gets its own list and options, so nothing
// carries over between rows. The cell heights are also compared with what SheetLayout gives for
// the same options, so the two calculations cannot drift apart. The geometry tests pass plain
// integers and show where a fraction is dropped.
TEST(ComputeCountsTable, LabelsPagesCellAndEnabling) {
    struct Case {
        const char* name;
        int entries;
        int sizeIndex;
        int divX;
        int divY;
        std::string outputFolder;
        // thumbPictureHeight is not compared in this table; the test of the layout's cell covers
        // it.
        TCounts expected;
    };
    // Sheets are entries divided by divX * divY, rounded up: 48 fill one 8x6 sheet, the 49th needs
    // a second, and 257 is one more than 16 * 16 = 256. A cell is the sheet size over the
    // divisions with the fraction dropped, so 1024 / 3 gives 341 and 768 / 3 gives 256. An empty
    // list still has a cell size, and an empty output folder turns off makeEnabled alone.
    const Case cases[] = {
        {"empty list",
         0,
         0,
         8,
         6,
         "/out/",
         {0, "0 Images", "0 Files", 80, 80, false, false, false}},
        {"48 at 8x6: one sheet",
         48,
         0,
         8,
         6,
         "/out/",
         {1, "48 Images", "1 Files", 80, 80, true, true, true}},
        {"49 at 8x6: two sheets",
         49,
         0,
         8,
         6,
         "/out/",
         {2, "49 Images", "2 Files", 80, 80, true, true, true}},
        {"257 at 16x16",
         257,
         5,
         16,
         16,
         "/out/",
         {2, "257 Images", "2 Files", 100, 75, true, true, true}},
        {"emptied output folder",
         3,
         0,
         8,
         6,
         "",
         {1, "3 Images", "1 Files", 80, 80, false, true, true}},
        {"1024 x 768 at 3x3",
         1,
         2,
         3,
         3,
         "/o",
         {1, "1 Images", "1 Files", 341, 256, true, true, true}},
        {"1600 x 1200 at 8x6",
         1,
         5,
         8,
         6,
         "/o",
         {1, "1 Images", "1 Files", 200, 200, true, true, true}},
        {"size index out of range counts as 640 x 480",
         1,
         9,
         8,
         6,
         "/o",
         {1, "1 Images", "1 Files", 80, 80, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list;
        // The names are all different, so the list holds exactly c.entries whatever it does with
        // duplicates.
        for (int i = 0; i < c.entries; ++i) list.Add("/p/" + std::to_string(i) + ".jpg");
        TSheetOptions options;
        options.sizeIndex = c.sizeIndex;
        options.divX = c.divX;
        options.divY = c.divY;
        options.outputFolder = c.outputFolder;
        const TCounts got = ComputeCounts(list, options);
        EXPECT_EQ(got.pageCount, c.expected.pageCount);
        EXPECT_EQ(got.imageCountText, c.expected.imageCountText);
        EXPECT_EQ(got.fileCountText, c.expected.fileCountText);
        EXPECT_EQ(got.thumbWidth, c.expected.thumbWidth);
        EXPECT_EQ(got.thumbHeight, c.expected.thumbHeight);
        EXPECT_EQ(got.makeEnabled, c.expected.makeEnabled);
        EXPECT_EQ(got.viewOnlyEnabled, c.expected.viewOnlyEnabled);
        EXPECT_EQ(got.showFileNameEnabled, c.expected.showFileNameEnabled);
    }
}

// The thumbnail window is one cell as the sheets lay it out, and its picture is fitted above
// the label band, as on the sheet.
TEST(ComputeCountsTable, ThumbnailIsOneCellOfTheLayout) {
    TPictureList list;
    list.Add("/a.jpg");
    TSheetOptions o;
    // The caption gives the cells something to lose height to: without an overlay they must come
    // out lower than 480 / 6 = 80.
    o.captionText = "Holiday";
    for (const bool labels : {true, false}) {
        for (const bool overlay : {false, true}) {
            SCOPED_TRACE(std::string(labels ? "labels" : "no labels") +
                         (overlay ? ", overlaid" : ""));
            o.showFileName = labels;
            o.overlayLabels = overlay;
            const TSheetLayout layout = SheetLayout(o);
            const TCounts got = ComputeCounts(list, o);
            EXPECT_EQ(got.thumbWidth, 80);
            EXPECT_EQ(got.thumbHeight, layout.CellHeight());
            EXPECT_EQ(got.thumbPictureHeight, layout.PictureAreaHeight());
            if (overlay) {
                EXPECT_EQ(got.thumbHeight, 80);
                EXPECT_EQ(got.thumbPictureHeight, 80);
            } else {
                EXPECT_LT(got.thumbHeight, 80);  // the caption's band
                // With labels the picture must be lower than its cell, which leaves room for the
                // name; without labels it must not be.
                EXPECT_EQ(got.thumbPictureHeight < got.thumbHeight, labels);
            }
        }
    }
}

TEST(ComputeCountsTable, ShowFileNameFollowsTheCurrentEntry) {
    TPictureList list;
    list.Add("/a.jpg");
    // Takes the current entry away while the list stays filled, so the result can only come from
    // the item index and not from the entry count.
    list.SetItemIndex(-1);
    EXPECT_FALSE(ComputeCounts(list, TSheetOptions{}).showFileNameEnabled);
    list.SetItemIndex(0);
    EXPECT_TRUE(ComputeCounts(list, TSheetOptions{}).showFileNameEnabled);
}

TEST(PreviewGrid, LinePositions) {
    struct Case {
        const char* name;
        int width, height, divX, divY;
        std::vector<int> xs, ys;
    };
    // Line i lies at i * size / count with the fraction dropped, for i from 1 to count - 1. At 158
    // / 8 the second line is 316 / 8 = 39; adding up a rounded step of 19 would give 38 and drift
    // further with each line.
    const Case cases[] = {
        {"8x6 on 158x118", 158, 118, 8, 6, {19, 39, 59, 79, 98, 118, 138}, {19, 39, 59, 78, 98}},
        {"2x2", 158, 118, 2, 2, {79}, {59}},
        {"16x16",
         158,
         118,
         16,
         16,
         {9, 19, 29, 39, 49, 59, 69, 79, 88, 98, 108, 118, 128, 138, 148},
         {7, 14, 22, 29, 36, 44, 51, 59, 66, 73, 81, 88, 95, 103, 110}},
        {"counts below 2 draw nothing", 158, 118, 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGridLines lines = PreviewGridLines(c.width, c.height, c.divX, c.divY);
        EXPECT_EQ(lines.xs, c.xs);
        EXPECT_EQ(lines.ys, c.ys);
    }
}

TEST(ThumbnailLabel, BottomCentredAndCutEvenly) {
    struct Case {
        int clientW, clientH, labelW, labelH, left, top;
    };
    // The left edge is (clientW - labelW) / 2 and the top is clientH - labelH: (80 - 50) / 2 = 15
    // and 80 - 12 = 68. For the label of 91, -11 / 2 must give -5; rounding down would give -6.
    const Case cases[] = {
        {80, 80, 50, 12, 15, 68},
        {80, 80, 91, 12, -5, 68},  // wider than the window: truncation toward zero
        {200, 200, 200, 13, 0, 187},
        {81, 75, 50, 12, 15, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.clientW << "x" << c.clientH << " label " << c.labelW << "x" << c.labelH);
        const TLabelPlace p = FileNameLabelPlace(c.clientW, c.clientH, c.labelW, c.labelH);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
    }
}

}  // namespace
}  // namespace zorvik
