// SPDX-License-Identifier: MIT
#include "sheets/JpegWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "reading/JpegReader.h"
#include "support/JpegFixtures.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// A sheet with four coloured quarters, so that a decoded file shows whether rows and colours
// went in the right order.
Bitmap QuarterSheet(int width, int height) {
    Bitmap sheet(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = sheet.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            // Stored blue, green, red: top left red, top right green, bottom left blue, bottom
            // right white.
            uint8_t b = 0, g = 0, r = 0;
            if (!right && !bottom) r = 255;
            if (right && !bottom) g = 255;
            if (!right && bottom) b = 255;
            if (right && bottom) r = g = b = 255;
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return sheet;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Pixel of a decoded picture as (red, green, blue), whatever its depth.
std::array<int, 3> Rgb(const Bitmap& bmp, int x, int y) {
    TColor c = bmp.PixelColor(x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

void ExpectNear(std::array<int, 3> actual, std::array<int, 3> expected, int tolerance,
                const std::string& where) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " component " << i;
    }
}

TEST(SaveSheetJpeg, WritesBaselineSequentialFilesThatDecodeToTheSheet) {
    struct Case {
        int quality;
        bool grayScale;
        int tolerance;  // per component, at the centre of each quarter
    };
    const Case cases[] = {
        {1, false, 120}, {100, false, 6}, {50, false, 40}, {100, true, 6}, {1, true, 120}};
    TempDir dir;
    const Bitmap sheet = QuarterSheet(64, 48);
    for (const Case& c : cases) {
        const std::string where =
            "quality " + std::to_string(c.quality) + (c.grayScale ? " grey" : " colour");
        const std::string name =
            dir.File("sheet-" + std::to_string(c.quality) + (c.grayScale ? "g" : "c") + ".jpg");
        ASSERT_TRUE(SaveSheetJpeg(sheet, name, c.quality, c.grayScale)) << where;
        const std::vector<uint8_t> bytes = ReadFileBytes(name);
        const test::JpegFrame frame = test::ReadJpegFrame(bytes);
        EXPECT_EQ(frame.sofMarker, 0xC0) << where;  // baseline, sequential
        EXPECT_TRUE(frame.jfif) << where;
        EXPECT_EQ(frame.width, 64) << where;
        EXPECT_EQ(frame.height, 48) << where;
        EXPECT_EQ(frame.components, c.grayScale ? 1 : 3) << where;

        const Bitmap decoded = ReadJpegMemory(bytes);
        ASSERT_EQ(decoded.Width(), 64);
        ASSERT_EQ(decoded.Height(), 48);
        const std::array<int, 3> quarters[4] = {
            {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        const int xs[4] = {16, 48, 16, 48};
        const int ys[4] = {12, 12, 36, 36};
        for (int q = 0; q < 4; ++q) {
            std::array<int, 3> expected = quarters[q];
            if (c.grayScale) {
                // libjpeg's luminance: 0.299 R + 0.587 G + 0.114 B.
                const int grey =
                    (299 * expected[0] + 587 * expected[1] + 114 * expected[2] + 500) / 1000;
                expected = {grey, grey, grey};
            }
            ExpectNear(Rgb(decoded, xs[q], ys[q]), expected, c.tolerance,
                       where + " quarter " + std::to_string(q));
        }
    }
}

TEST(SaveSheetJpeg, EncodesSheetsOfOtherDepthsThroughTheirColours) {
    Bitmap sheet(16, 16, 8);
    std::vector<RGBQuad> palette(256);
    palette[7] = RGBQuad{0, 128, 255, 0};  // orange: red 255, green 128, blue 0
    sheet.SetPalette(palette);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) sheet.ScanLine(y)[x] = 7;
    }
    TempDir dir;
    ASSERT_TRUE(SaveSheetJpeg(sheet, dir.File("p.jpg"), 100, false));
    const Bitmap decoded = ReadJpegMemory(ReadFileBytes(dir.File("p.jpg")));
    ExpectNear(Rgb(decoded, 8, 8), {255, 128, 0}, 6, "palette sheet");
}

TEST(SaveSheetJpeg, TheLargestSheetIsWrittenAtFullSize) {
    TempDir dir;
    ASSERT_TRUE(SaveSheetJpeg(QuarterSheet(1600, 1200), dir.File("big.jpg"), 50, false));
    const test::JpegFrame frame = test::ReadJpegFrame(ReadFileBytes(dir.File("big.jpg")));
    EXPECT_EQ(frame.width, 1600);
    EXPECT_EQ(frame.height, 1200);
    EXPECT_EQ(frame.sofMarker, 0xC0);
}

TEST(SaveSheetJpeg, ReplacesAnExistingFile) {
    TempDir dir;
    const std::string name = dir.File("sheet-00000.jpg");
    test::WriteFileText(name, "old contents that are not a JPEG");
    ASSERT_TRUE(SaveSheetJpeg(QuarterSheet(32, 32), name, 50, false));
    EXPECT_EQ(test::ReadJpegFrame(ReadFileBytes(name)).sofMarker, 0xC0);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"sheet-00000.jpg"});
}

TEST(SaveSheetJpeg, FailuresReturnFalseAndLeaveNoFileBehind) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("taken"));
    struct Case {
        const char* what;
        std::string fileName;
        Bitmap sheet;
    };
    const Case cases[] = {
        {"missing folder", dir.File("no-such-folder/sheet.jpg"), QuarterSheet(16, 16)},
        // The rename over a folder fails after the temporary file was written.
        {"name of a folder", dir.File("taken"), QuarterSheet(16, 16)},
        {"empty sheet", dir.File("empty.jpg"), Bitmap()},
        {"empty file name", "", QuarterSheet(16, 16)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SaveSheetJpeg(c.sheet, c.fileName, 50, false)) << c.what;
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"taken"}) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("taken"))) << c.what;
    }
}

TEST(SaveSheetJpeg, QualityOutsideTheRangeIsClamped) {
    TempDir dir;
    const Bitmap sheet = QuarterSheet(32, 32);
    ASSERT_TRUE(SaveSheetJpeg(sheet, dir.File("q0.jpg"), 0, false));
    ASSERT_TRUE(SaveSheetJpeg(sheet, dir.File("q1.jpg"), 1, false));
    ASSERT_TRUE(SaveSheetJpeg(sheet, dir.File("q999.jpg"), 999, false));
    ASSERT_TRUE(SaveSheetJpeg(sheet, dir.File("q100.jpg"), 100, false));
    EXPECT_EQ(ReadFileBytes(dir.File("q0.jpg")), ReadFileBytes(dir.File("q1.jpg")));
    EXPECT_EQ(ReadFileBytes(dir.File("q999.jpg")), ReadFileBytes(dir.File("q100.jpg")));
}

}  // namespace
}  // namespace zorvik
