// SPDX-License-Identifier: MIT
#include "sheets/JpegWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <lcms2.h>

#include "FakePictures.h"
#include "platform/Bitmap.h"
#include "platform/ColorProfile.h"
#include "platform/SrgbProfile.h"
#include "reading/JpegReader.h"
#include "sheets/SheetMaker.h"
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
            // On a 64 x 48 sheet the right half starts at x = 32 and the lower half at y = 24.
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

// The order of a directory iterator is unspecified, so comparing the result with a list is
// reliable only when at most one entry is expected.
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
    // The tolerance grows as quality falls: 6 levels at quality 100, but 120 at quality 1, where
    // it only tells the four colours roughly apart.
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
        // Quality and colour mode are both part of the name, so the colour and grey files of one
        // quality do not overwrite each other.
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
        // The colours run top left, top right, bottom left, bottom right, in step with xs and ys.
        // The sample points are the centres of the 32 x 24 quarters, away from the edges where
        // neighbouring colours mix.
        const std::array<int, 3> quarters[4] = {
            {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        const int xs[4] = {16, 48, 16, 48};
        const int ys[4] = {12, 12, 36, 36};
        for (int q = 0; q < 4; ++q) {
            std::array<int, 3> expected = quarters[q];
            // A grey file decodes to three equal components. Adding 500 before the division rounds
            // to the nearest level: red gives (76245 + 500) / 1000 = 76, green 150, blue 29 and
            // white 255.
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
    // The other 255 entries stay black, and the index 7 read as a grey level would be nearly black
    // too, so orange can come out only by way of the palette.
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
    // Only the frame header is checked here; the pixels are covered by the smaller sheets above.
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
    // One entry in the folder means that the new file took the place of the old one and no
    // temporary file stayed beside it.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"sheet-00000.jpg"});
}

TEST(SaveSheetJpeg, FailuresReturnFalseAndLeaveNoFileBehind) {
    TempDir dir;
    // Serves as the target that cannot be replaced, and is the one entry that may be in the folder
    // after each case.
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
        // Nothing may be left inside the folder either, in case the name was taken as a place to
        // put the file.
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
    // Whole files can be compared because the same sheet at the same quality encodes to the same
    // bytes: 0 must act as 1, and 999 as 100.
    EXPECT_EQ(ReadFileBytes(dir.File("q0.jpg")), ReadFileBytes(dir.File("q1.jpg")));
    EXPECT_EQ(ReadFileBytes(dir.File("q999.jpg")), ReadFileBytes(dir.File("q100.jpg")));
}

// The file's pixels as RGB rows, decoded by libjpeg itself.
std::vector<uint8_t> DecodeRgb(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be set before the decompressor is created, since creating it can
    // already report errors. The standard one ends the process on a fatal error, so a broken file
    // stops the test program instead of returning.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // The memory source reads straight from file without copying it, so file must stay alive until
    // decoding is finished.
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must be set after the header is read, which fills in the default, and before decompression
    // starts. Grey files then also give three bytes per pixel, all equal.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // output_width and output_height are final only once decompression has started. The rows are
    // packed without padding, so pixel x, y starts at (y * width + x) * 3.
    const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 3;
    std::vector<uint8_t> rgb(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline with each row it delivers, so the same counter ends the
        // loop and picks the next row in the buffer.
        JSAMPROW row = rgb.data() + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// A sheet as Make draws it: solid pictures in colours that subsampled chroma would smear, with
// frames, labels on a coloured box and a red caption.
Bitmap DrawnSheet() {
    TSheetOptions o;
    o.backgroundColor = RGBColor(255, 255, 255);
    o.nameBackColor = RGBColor(255, 240, 200);
    o.captionText = "Holiday 2026";
    o.captionFont.color = clRed;
    o.captionFont.height = 24;
    test::FakePictures pictures;
    StringList names;
    const TColor colors[] = {clRed, RGBColor(0, 0, 200), RGBColor(0, 160, 0),
                             RGBColor(250, 200, 0)};
    // The pictures grow from 120 to 225 pixels wide at a fixed height of 90, so their shapes range
    // from 4:3 to 5:2, and the four colours take turns.
    for (int i = 0; i < 16; ++i) {
        // These paths need not exist, because the fake loader finds pictures by name alone.
        names.push_back("/p/picture-" + std::to_string(i) + ".jpg");
        pictures.AddSolid(names.back(), 120 + 7 * i, 90, colors[i % 4]);
    }
    TSheetMaker maker(o, names, pictures.Loader());
    EXPECT_TRUE(maker.ViewOnly(0));
    Bitmap sheet;
    // The sheet belongs to the maker, which goes away at the end of this function, so a copy is
    // returned.
    sheet.Assign(maker.Sheet());
    return sheet;
}

TEST(EncodeSheetJpeg, KeepsFullColourResolutionFromQuality90) {
    struct Case {
        int quality;
        bool grayScale;
        // One pair of horizontal and vertical factors for each component, with brightness first.
        std::vector<std::pair<int, int>> sampling;
    };
    const std::vector<std::pair<int, int>> full = {{1, 1}, {1, 1}, {1, 1}};
    // Factors of 2 x 2 for brightness against 1 x 1 for the two colour components mean that one
    // colour sample covers 2 x 2 pixels.
    const std::vector<std::pair<int, int>> halved = {{2, 2}, {1, 1}, {1, 1}};
    // 89 and 90 pin both sides of the switch to full resolution. A grey file has a single
    // component, so there is no colour to halve.
    const Case cases[] = {
        {50, false, halved}, {89, false, halved}, {90, false, full},
        {95, false, full},   {100, false, full},  {95, true, {{1, 1}}},
    };
    const Bitmap sheet = QuarterSheet(64, 48);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeSheetJpeg(sheet, c.quality, c.grayScale, bytes));
        const test::JpegFrame frame = test::ReadJpegFrame(bytes);
        EXPECT_EQ(frame.sofMarker, 0xC0) << c.quality;
        EXPECT_EQ(frame.sampling, c.sampling) << c.quality << (c.grayScale ? " grey" : "");
    }
}

// Where the JPEG permits: an 8 x 8 block of one colour in the sheet holds no detail for the
// quantisation to lose, so at quality 95 it decodes within a level of the drawn colours. Halved
// colour resolution smears the colours of the neighbours into it (a red caption darkens and
// fringes), as a quality 89 file shows.
TEST(EncodeSheetJpeg, AQuality95SheetDecodesWithinALevelOfTheDrawnSheet) {
    const Bitmap sheet = DrawnSheet();
    const int w = sheet.Width();
    const int h = sheet.Height();
    // Returns the largest difference in any component over all blocks of one colour, and puts the
    // number of such blocks in blocks.
    const auto flatBlocks = [&](int quality, int& blocks) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(EncodeSheetJpeg(sheet, quality, false, bytes));
        const std::vector<uint8_t> rgb = DecodeRgb(bytes);
        int worst = 0;
        blocks = 0;
        // JPEG lays its 8 x 8 blocks from the top left corner, so the steps here match the blocks
        // of the file when colour is at full resolution. Partial blocks at the right and bottom
        // edges are left out.
        for (int by = 0; by + 8 <= h; by += 8) {
            for (int bx = 0; bx + 8 <= w; bx += 8) {
                const TColor first = sheet.PixelColor(bx, by);
                bool flat = true;
                for (int y = by; y < by + 8 && flat; ++y)
                    for (int x = bx; x < bx + 8 && flat; ++x)
                        flat = sheet.PixelColor(x, y) == first;
                // A block with an edge or lettering in it does lose detail to quantisation, so it
                // says nothing about this rule.
                if (!flat) continue;
                ++blocks;
                const int drawn[3] = {GetRValue(first), GetGValue(first), GetBValue(first)};
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x)
                        for (int k = 0; k < 3; ++k)
                            worst = std::max(
                                worst,
                                std::abs(rgb[(static_cast<size_t>(y) * w + x) * 3 + k] - drawn[k]));
            }
        }
        return worst;
    };
    int blocks = 0;
    EXPECT_LE(flatBlocks(95, blocks), 1);
    // Without this, a sheet that had no flat blocks would pass with a worst difference of 0. w * h
    // / 64 is the number of blocks in the sheet, and more than half of them must be flat.
    EXPECT_GT(blocks, w * h / 64 / 2) << "most of the sheet is flat";
    // The counter-check: at 89 a colour block spans 16 x 16 pixels and mixes in its neighbours, so
    // the same measure has to find an error above one level.
    EXPECT_GT(flatBlocks(89, blocks), 1);
}

// Huffman tables made for the sheet: the same coefficients, so the same pixels, in fewer bytes
// than with libjpeg's standard tables.
TEST(EncodeSheetJpeg, OptimisedTablesGiveTheSamePixelsInASmallerFile) {
    const Bitmap sheet = DrawnSheet();
    // The fixture takes its samples as red, green, blue, so the sheet is read out pixel by pixel
    // instead of passing on its rows, which are stored blue first.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < sheet.Height(); ++y) {
        for (int x = 0; x < sheet.Width(); ++x) {
            const TColor c = sheet.PixelColor(x, y);
            rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    for (const int quality : {50, 95}) {
        for (const bool grey : {false, true}) {
            SCOPED_TRACE("quality " + std::to_string(quality) + (grey ? " grey" : " colour"));
            std::vector<uint8_t> ours;
            ASSERT_TRUE(EncodeSheetJpeg(sheet, quality, grey, ours));
            test::JpegFixture standard;
            standard.width = sheet.Width();
            standard.height = sheet.Height();
            standard.samples = rgb;
            standard.quality = quality;
            if (grey) standard.fileSpace = JCS_GRAYSCALE;
            // The fixture has to use the same colour resolution as the sheet writer, or the
            // coefficients would differ and the pixels with them. From kFullChromaQuality on, that
            // means brightness factors of 1 x 1.
            if (quality >= kFullChromaQuality) standard.lumaH = standard.lumaV = 1;
            const std::vector<uint8_t> plain = test::EncodeJpeg(standard);
            EXPECT_EQ(DecodeRgb(ours), DecodeRgb(plain));
            // The colour profile is extra data that has nothing to do with the Huffman tables, so
            // its bytes are taken off before sizes are compared. The rest must be more than 5%
            // smaller: against 100000 plain bytes, below 95000.
            const size_t tagBytes = test::ReadJpegFrame(ours).iccSegmentBytes;
            EXPECT_LT(ours.size() - tagBytes, plain.size() * 95 / 100);
        }
    }
}

// Colour sheets carry the sRGB profile, which an independent colour engine (lcms2) reads as an
// RGB display profile whose colours are those of its own sRGB; greyscale sheets carry none.
// A sheet read back with colour management keeps its pixels exactly.
TEST(EncodeSheetJpeg, ColourSheetsAreTaggedSrgb) {
    const Bitmap sheet = QuarterSheet(64, 48);
    std::vector<uint8_t> colour;
    std::vector<uint8_t> grey;
    ASSERT_TRUE(EncodeSheetJpeg(sheet, 50, false, colour));
    ASSERT_TRUE(EncodeSheetJpeg(sheet, 50, true, grey));
    EXPECT_TRUE(test::ReadJpegFrame(grey).iccProfile.empty());
    const std::vector<uint8_t> profile = test::ReadJpegFrame(colour).iccProfile;
    ASSERT_EQ(profile, std::vector<uint8_t>(SrgbIccProfile().begin(), SrgbIccProfile().end()));
    EXPECT_LT(profile.size(), 1024u);
    std::vector<uint8_t> untagged;
    // The last argument turns the tagging off, so even a colour sheet then carries no profile.
    ASSERT_TRUE(EncodeSheetJpeg(sheet, 50, false, untagged, false));
    EXPECT_TRUE(test::ReadJpegFrame(untagged).iccProfile.empty());

    cmsHPROFILE ours =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(ours), cmsSigDisplayClass);
    EXPECT_EQ(cmsGetColorSpace(ours), cmsSigRgbData);
    EXPECT_EQ(cmsGetPCS(ours), cmsSigXYZData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // cmsFLAGS_NOOPTIMIZE keeps lcms2 from replacing the calculation with a faster approximation,
    // which could add rounding differences of its own.
    cmsHTRANSFORM t = cmsCreateTransform(ours, TYPE_RGB_8, srgb, TYPE_RGB_8,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(t, nullptr);
    // Steps of 15 reach both 0 and 255 and give 18 values per component, so 18 * 18 * 18 = 5832
    // colours are tried. One level of difference is allowed for rounding.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const uint8_t in[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                       static_cast<uint8_t>(b)};
                uint8_t out[3];
                cmsDoTransform(t, in, out, 1);
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(out[k], in[k], 1) << r << "," << g << "," << b;
            }
        }
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(ours);

    Bitmap decoded = ReadJpegMemory(colour);
    Bitmap converted;
    // The conversion changes the bitmap it is given, so it works on a copy and decoded stays as
    // the reference.
    converted.Assign(decoded);
    EXPECT_TRUE(ConvertToSrgb(converted, profile));
    // Compares the whole pixel buffers without any tolerance: a sheet already in sRGB must not
    // drift when it is read back with colour management.
    EXPECT_EQ(std::vector<uint8_t>(converted.Bits(), converted.Bits() + converted.ByteSize()),
              std::vector<uint8_t>(decoded.Bits(), decoded.Bits() + decoded.ByteSize()));
}

}  // namespace
}  // namespace zorvik
