// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakePictures.h"
#include "platform/Canvas.h"
#include "platform/Paths.h"
#include "sheets/SheetDrawing.h"
#include "sheets/SheetMaker.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

namespace zorvik {
namespace {

using test::FakePictures;
using test::TempDir;

const TColor kGreen = RGBColor(0, 200, 0);

// Every picture is a solid red 80 x 60 (fitted to 0,10,80,60 in an 80 x 80 cell), drawn as
// designed (the nearest rule).
struct Sheet {
    FakePictures pictures;
    StringList names;
    TSheetOptions options;
    Sheet(int count, int w = 80, int h = 60) {
        options.backgroundColor = kGreen;
        options.showFileName = false;
        options.smooth = false;
        for (int i = 0; i < count; ++i) {
            names.push_back("/pics/" + std::to_string(i) + ".jpg");
            pictures.AddSolid(names.back(), w, h, clRed);
        }
    }
};

TEST(SheetDrawing, CellAndPictureRectangles) {
    struct Case {
        int row, column, cw, ch;
        Rect cell;
    };
    const Case cases[] = {
        {0, 0, 80, 80, {0, 0, 79, 79}},
        {0, 1, 80, 80, {80, 0, 159, 79}},
        {5, 7, 80, 80, {560, 400, 639, 479}},     // last cell of 640 x 480 at 8 x 6
        {6, 2, 341, 109, {682, 654, 1022, 762}},  // last cell of 1024 x 768 at 3 x 7
    };
    for (const Case& c : cases) EXPECT_EQ(CellRect(c.row, c.column, c.cw, c.ch), c.cell);
    // Space 2 insets by 2 on the left and top and by 4 on the right and bottom.
    EXPECT_EQ(PictureRect(0, 0, 80, 80, {0, 10, 80, 60}, 2), (Rect{2, 12, 76, 66}));
    EXPECT_EQ(PictureRect(1, 1, 80, 80, {0, 10, 80, 60}, 0), (Rect{80, 90, 160, 150}));
}

// The geometry is the same whichever way the pictures are scaled.
class DrawsFramesPicturesAndSpacing : public testing::TestWithParam<bool> {};

TEST_P(DrawsFramesPicturesAndSpacing, InBothScalings) {
    Sheet s(1);
    s.options.space = 2;
    s.options.smooth = GetParam();
    TSheetMaker maker(s.options, s.names, s.pictures.Loader());
    ASSERT_TRUE(maker.ViewOnly(-1));
    const Bitmap& b = maker.Sheet();
    ASSERT_EQ(b.Width(), 640);
    ASSERT_EQ(b.Height(), 480);
    struct Px {
        int x, y;
        TColor want;
    };
    const Px pixels[] = {
        {2, 12, clRed},    {75, 65, clRed},  // picture 2,12 .. 76,66
        {1, 12, kGreen},   {2, 11, kGreen},    {76, 65, kGreen}, {75, 66, kGreen},
        {0, 0, clBlack},   {78, 0, clBlack},   {0, 78, clBlack}, {78, 78, clBlack},  // frame
        {79, 0, kGreen},   {0, 79, kGreen},    {79, 79, kGreen},  // last column and row of the cell
        {120, 40, kGreen}, {639, 479, kGreen},                    // cells without a picture
    };
    for (const Px& p : pixels) {
        EXPECT_EQ(b.PixelColor(p.x, p.y), p.want) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(SheetMaker, DrawsFramesPicturesAndSpacing, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Smooth" : "Nearest");
                         });

TEST(SheetMaker, RemainderColumnsAndRowsStayBackground) {
    Sheet s(21, 341, 109);
    s.options.sizeIndex = 2;  // 1024 x 768 at 3 x 7: cells 341 x 109
    s.options.divX = 3;
    s.options.divY = 7;
    TSheetMaker maker(s.options, s.names, s.pictures.Loader());
    ASSERT_TRUE(maker.ViewOnly(0));
    const Bitmap& b = maker.Sheet();
    for (int y = 0; y < 768; ++y) ASSERT_EQ(b.PixelColor(1023, y), kGreen) << y;
    for (int y = 763; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) ASSERT_EQ(b.PixelColor(x, y), kGreen) << x << "," << y;
    }
    EXPECT_EQ(b.PixelColor(1022, 762), clRed);  // the pictures fill their cells up to there
}

TEST(SheetMaker, UnreadablePictureKeepsFrameAndShowsBackground) {
    Sheet s(0);
    s.names = {"/missing.jpg"};
    TSheetMaker maker(s.options, s.names, s.pictures.Loader());
    ASSERT_TRUE(maker.ViewOnly(-1));
    EXPECT_EQ(maker.Sheet().PixelColor(0, 0), clBlack);
    EXPECT_EQ(maker.Sheet().PixelColor(40, 40), kGreen);
}

TEST(SheetMaker, ViewOnlyStartsAtTheCaret) {
    struct Case {
        int caret, first, count;
    };
    const Case cases[] = {{-1, 0, 16}, {10, 10, 16}, {25, 25, 5}, {29, 29, 1}, {30, 30, 0}};
    for (const Case& c : cases) {
        Sheet s(30);
        s.options.divX = 4;
        s.options.divY = 4;
        s.options.outputFolder = "";  // View Only needs no output folder
        std::vector<std::string> placed;
        TSheetCallbacks callbacks;
        callbacks.placed = [&](const TPictureRead& read, const TFitBounds&,
                               const std::string& name) {
            EXPECT_FALSE(read.picture.Empty());
            placed.push_back(name);
        };
        TSheetMaker maker(s.options, s.names, s.pictures.Loader(), callbacks);
        ASSERT_TRUE(maker.ViewOnly(c.caret));
        ASSERT_EQ(static_cast<int>(placed.size()), c.count) << c.caret;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(placed[static_cast<size_t>(i)], s.names[static_cast<size_t>(c.first + i)]);
    }
}

TEST(SheetMaker, ReportsProgressPerCell) {
    Sheet s(3);
    s.options.divX = 2;
    s.options.divY = 2;
    std::vector<std::pair<int, int>> steps;
    TSheetCallbacks callbacks;
    callbacks.progress = [&](int position, int maximum) { steps.emplace_back(position, maximum); };
    TSheetMaker maker(s.options, s.names, s.pictures.Loader(), callbacks);
    ASSERT_TRUE(maker.ViewOnly(-1));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 4}}));
}

TEST(SheetMaker, MakeStepsThroughTheListSheetBySheet) {
    struct Case {
        int pictures, divX, divY;
        StringList lines;
    };
    const Case cases[] = {
        {0, 8, 6, {}},
        {48, 8, 6, {"THUMB-00000.jpg"}},
        {49, 8, 6, {"THUMB-00000.jpg", "THUMB-00001.jpg"}},
        {100, 8, 6, {"THUMB-00000.jpg", "THUMB-00001.jpg", "THUMB-00002.jpg"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Sheet s(c.pictures, 8, 6);
        s.options.divX = c.divX;
        s.options.divY = c.divY;
        s.options.outputFolder = dir.Path();
        std::vector<std::string> firstOfSheet;
        int cell = 0;
        TSheetCallbacks callbacks;
        callbacks.placed = [&](const TPictureRead&, const TFitBounds&, const std::string& name) {
            if (cell++ % (c.divX * c.divY) == 0) firstOfSheet.push_back(name);
        };
        TSheetMaker maker(s.options, s.names, s.pictures.Loader(), callbacks);
        const TMakeResult r = maker.Make();
        EXPECT_TRUE(r.completed) << r.error;
        EXPECT_EQ(r.folder, dir.Path());
        EXPECT_EQ(r.doneLines, c.lines) << c.pictures;
        EXPECT_EQ(r.failedSheets, 0);
        ASSERT_EQ(firstOfSheet.size(), c.lines.size());
        for (size_t k = 0; k < firstOfSheet.size(); ++k) {
            EXPECT_EQ(firstOfSheet[k], s.names[k * 48]);
            EXPECT_TRUE(FileExists(dir.File(c.lines[k])));
        }
    }
}

// Each picture's read comes with it to the placed callback, in list order, and the result of a
// run keeps its sheets and the pictures it could not read: what the front ends report, for any
// number of reading threads.
TEST(SheetMaker, ResultKeepsTheSheetsAndThePicturesNotRead) {
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        Sheet s(6);
        s.options.divX = 2;
        s.options.divY = 2;
        s.options.jobs = jobs;
        s.options.outputFolder = dir.Path();
        s.options.makeHtml = true;
        s.names[1] = "/pics/missing-1.jpg";
        s.names[4] = "/pics/missing-4.jpg";
        std::vector<std::string> placed;
        TSheetCallbacks callbacks;
        callbacks.placed = [&](const TPictureRead& read, const TFitBounds&,
                               const std::string& name) {
            EXPECT_EQ(read.picture.Empty(), read.Failed()) << name;
            placed.push_back(name + (read.Failed() ? ": " + read.failure : ""));
        };
        TSheetMaker maker(s.options, s.names, s.pictures.Loader(), callbacks);
        const TMakeResult r = maker.Make();
        ASSERT_TRUE(r.completed) << r.error;
        const std::string why = ": no such fake picture";
        EXPECT_EQ(placed, (std::vector<std::string>{s.names[0], s.names[1] + why, s.names[2],
                                                    s.names[3], s.names[4] + why, s.names[5]}));
        ASSERT_EQ(r.unread.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const int index = k == 0 ? 1 : 4;
            EXPECT_EQ(r.unread[k].index, index);
            EXPECT_EQ(r.unread[k].fileName, s.names[static_cast<size_t>(index)]);
            EXPECT_EQ(r.unread[k].reason, "no such fake picture");
        }
        ASSERT_EQ(r.sheets.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const std::string stem = dir.File("THUMB-0000" + std::to_string(k));
            EXPECT_EQ(r.sheets[k].fileName, stem + ".jpg");
            EXPECT_EQ(r.sheets[k].pageName, stem + ".html");
            EXPECT_TRUE(r.sheets[k].written);
            EXPECT_EQ(r.sheets[k].reason, "");
        }
        EXPECT_EQ(maker.Unread().size(), 2u);

        // View Only keeps its own: from picture 3, only picture 4 is not read.
        ASSERT_TRUE(maker.ViewOnly(3));
        ASSERT_EQ(maker.Unread().size(), 1u);
        EXPECT_EQ(maker.Unread()[0].index, 4);
    }
    // A sheet that cannot be written says why, and has no page.
    Sheet s(1);
    s.options.outputFolder = "/nonexistent-folder/sheets";
    const TMakeResult r = TSheetMaker(s.options, s.names, s.pictures.Loader()).Make();
    ASSERT_EQ(r.sheets.size(), 1u);
    EXPECT_FALSE(r.sheets[0].written);
    EXPECT_EQ(r.sheets[0].fileName, "/nonexistent-folder/sheets/THUMB-00000.jpg");
    EXPECT_EQ(r.sheets[0].reason, "No such file or directory");
    EXPECT_EQ(r.sheets[0].pageName, "");
    EXPECT_TRUE(r.unread.empty());
}

TEST(SheetMaker, SecondSheetOfFiftyHasTwoCells) {
    TempDir dir;
    Sheet s(50);
    s.options.outputFolder = dir.Path();
    s.options.makeHtml = true;
    TSheetMaker maker(s.options, s.names, s.pictures.Loader());
    ASSERT_TRUE(maker.Make().completed);
    // The sheet bitmap holds the last sheet: cells (0,0) and (0,1) drawn, the rest plain.
    const Bitmap& b = maker.Sheet();
    EXPECT_EQ(b.PixelColor(40, 40), clRed);
    EXPECT_EQ(b.PixelColor(120, 40), clRed);
    for (int y = 0; y < 480; ++y) {
        for (int x = (y < 80 ? 160 : 0); x < 640; ++x) ASSERT_EQ(b.PixelColor(x, y), kGreen);
    }
    const std::string page = test::ReadFileText(dir.File("THUMB-00001.html"));
    size_t areas = 0;
    for (size_t p = 0; (p = page.find("<AREA", p)) != std::string::npos; ++p) ++areas;
    EXPECT_EQ(areas, 2u);
    EXPECT_NE(page.find("WIDTH=\"640\" HEIGHT=\"480\""), std::string::npos);
}

// A folder that cannot take the sheets fails the first one, which ends the run: the sheets
// after it are neither drawn nor tried.
TEST(SheetMaker, AnUnwritableFolderEndsTheRunAtTheFirstSheet) {
    TempDir dir;
    test::WriteFileText(dir.File("file"), "x");
    for (const std::string& folder : {dir.File("missing/deeper"), dir.File("file/sub")}) {
        Sheet s(10);
        s.options.divX = 2;
        s.options.divY = 2;
        s.options.outputFolder = folder;
        StringList status, streamed;
        int placed = 0;
        TSheetCallbacks callbacks;
        callbacks.status = [&](const std::string& t) { status.push_back(t); };
        callbacks.sheetDone = [&](const std::string& l, const TSheetRecord&) {
            streamed.push_back(l);
        };
        callbacks.placed = [&](const TPictureRead&, const TFitBounds&, const std::string&) {
            ++placed;
        };
        TSheetMaker maker(s.options, s.names, s.pictures.Loader(), callbacks);
        const TMakeResult r = maker.Make();
        EXPECT_FALSE(r.completed) << folder;
        EXPECT_FALSE(r.stopped) << folder;
        EXPECT_TRUE(r.error.starts_with("Write failed: " + folder + ": ")) << r.error;
        const StringList failed{"THUMB-00000.jpg... failed"};
        EXPECT_EQ(r.doneLines, failed) << folder;
        EXPECT_EQ(streamed, failed);
        EXPECT_EQ(r.failedSheets, 1);
        EXPECT_EQ(status, StringList{"Write failed."});
        EXPECT_EQ(placed, 4) << folder;
    }
}

TEST(SheetMaker, ANameTakenByAFolderIsPassedOver) {
    TempDir dir;
    // A folder in the way of the first sheet name: the sheets take the next numbers.
    std::filesystem::create_directories(dir.File("THUMB-00000.jpg"));
    Sheet s(9);
    s.options.divX = 2;
    s.options.divY = 2;
    s.options.outputFolder = dir.Path();
    s.options.makeHtml = true;
    TSheetMaker maker(s.options, s.names, s.pictures.Loader());
    const TMakeResult r = maker.Make();
    EXPECT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.doneLines, (StringList{"THUMB-00001.jpg", "THUMB-00002.jpg", "THUMB-00003.jpg"}));
    EXPECT_EQ(r.failedSheets, 0);
    EXPECT_FALSE(FileExists(dir.File("THUMB-00000.html")));
    EXPECT_TRUE(FileExists(dir.File("THUMB-00003.html")));
}

TEST(SheetMaker, OtherFailuresEndTheRun) {
    TempDir dir;
    Sheet s(10);
    s.options.divX = 2;
    s.options.divY = 2;
    s.options.outputFolder = dir.Path();
    s.options.makeHtml = true;
    TSheetMaker maker(s.options, s.names, s.pictures.Loader());
    // The disk fills up as the first page is written: the page cannot be saved.
    std::optional<test::ScopedWriteHook> full(std::in_place, test::DiskFullAt("<HTML>", 1));
    const TMakeResult r = maker.Make();
    full.reset();
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.doneLines, StringList{"THUMB-00000.jpg"});
    EXPECT_TRUE(FileExists(dir.File("THUMB-00000.jpg")));
    EXPECT_FALSE(FileExists(dir.File("THUMB-00001.jpg")));

    // An empty output folder ends a Make run before any sheet.
    s.options.outputFolder = "";
    s.options.makeHtml = false;
    TSheetMaker noFolder(s.options, s.names, s.pictures.Loader());
    const TMakeResult r2 = noFolder.Make();
    EXPECT_FALSE(r2.completed);
    EXPECT_TRUE(r2.doneLines.empty());
}

TEST(SheetMaker, AStoppedRunKeepsTheWrittenSheetsWithTheirPagesChained) {
    // Ten pictures at 2 x 2: sheets of pictures 0-3, 4-7 and 8-9. The stop is asked while
    // picture `at` is placed (pictures are read ahead, so the loader is no measure of where the
    // drawing is); the run ends after that picture.
    struct Case {
        const char* name;
        int at;
        StringList lines;
    };
    const Case cases[] = {
        {"during the first picture: nothing written", 0, {}},
        {"inside the second sheet: the first stays", 5, {"THUMB-00000.jpg"}},
        {"at the last picture of a sheet: that sheet is written",
         7,
         {"THUMB-00000.jpg", "THUMB-00001.jpg"}},
        {"inside the last sheet", 8, {"THUMB-00000.jpg", "THUMB-00001.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Sheet s(10);
        s.options.divX = 2;
        s.options.divY = 2;
        s.options.outputFolder = dir.Path();
        s.options.makeHtml = true;
        TCancelToken stop;
        int placed = 0;
        StringList streamed;
        TSheetCallbacks callbacks;
        callbacks.placed = [&](const TPictureRead&, const TFitBounds&, const std::string&) {
            if (placed++ == c.at) stop.Cancel();
        };
        callbacks.sheetDone = [&](const std::string& l, const TSheetRecord&) {
            streamed.push_back(l);
        };
        TSheetMaker maker(s.options, s.names, s.pictures.Loader(), callbacks);
        maker.SetCancelToken(&stop);
        const TMakeResult r = maker.Make();
        EXPECT_TRUE(r.stopped);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(placed, c.at + 1);
        EXPECT_EQ(r.doneLines, c.lines);
        EXPECT_EQ(streamed, c.lines);

        // On disk: each listed sheet and its page, nothing else (no partial or temporary file).
        std::set<std::string> expected, found;
        for (const std::string& l : c.lines) {
            expected.insert(l);
            expected.insert(l.substr(0, l.size() - 4) + ".html");
        }
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            found.insert(e.path().filename().string());
        EXPECT_EQ(found, expected);

        // The chain: every page but the last written links to the next; the last has none.
        for (size_t k = 0; k < c.lines.size(); ++k) {
            const std::string page =
                test::ReadFileText(dir.File("THUMB-0000" + std::to_string(k) + ".html"));
            const bool last = k + 1 == c.lines.size();
            EXPECT_EQ(page.find(">Next<") == std::string::npos, last) << k;
            if (!last) {
                EXPECT_NE(page.find("THUMB-0000" + std::to_string(k + 1) + ".html\" >Next"),
                          std::string::npos)
                    << page;
            }
            EXPECT_EQ(page.find(">Back<") == std::string::npos, k == 0) << k;
        }
    }

    // View Only stops the same way and reports it.
    Sheet s(10);
    TCancelToken stop;
    stop.Cancel();
    TSheetMaker viewer(s.options, s.names, s.pictures.Loader());
    viewer.SetCancelToken(&stop);
    std::string error;
    EXPECT_FALSE(viewer.ViewOnly(0, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zorvik
