// SPDX-License-Identifier: MIT
// Sheets in either format: the PNG file read back by libpng holds exactly the
// pixels drawn, its number is shared with the JPEG sheets of the folder, and its page links it.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "FakePictures.h"
#include "SampleFiles.h"
#include "platform/Paths.h"
#include "sheets/SheetMaker.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::FakePictures;
using test::TempDir;

// A list of busy pictures (every pixel its own colour), so that a lossy step would show.
struct Pictures {
    FakePictures fakes;
    StringList names;
    explicit Pictures(int count) {
        for (int i = 0; i < count; ++i) {
            names.push_back("/pics/" + std::to_string(i) + ".jpg");
            fakes.Add(names.back(), samples::MakePicture(90 + 7 * i, 70 + 3 * i, i));
        }
    }
};

// libpng's reading of a whole file as 8-bit RGB; empty when it cannot read it.
std::vector<uint8_t> ReadPngRgb(const std::string& fileName, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

std::vector<uint8_t> SheetRgb(const Bitmap& sheet) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < sheet.Height(); ++y) {
        for (int x = 0; x < sheet.Width(); ++x) {
            const TColor c = sheet.PixelColor(x, y);
            rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    return rgb;
}

TSheetOptions Options(const std::string& folder, int width, int height, TSheetFormat format) {
    TSheetOptions o;
    o.outputFolder = folder;
    o.customWidth = width;
    o.customHeight = height;
    o.sheetFormat = format;
    o.divX = 3;
    o.divY = 2;
    o.captionText = "formats";
    return o;
}

TEST(SheetFormats, APngSheetHoldsExactlyThePixelsTheJpegPathEncodes) {
    // Odd sizes and the smallest one: rows of any length, cells that do not fill the sheet.
    const int sizes[][2] = {{321, 243}, {320, 240}, {1001, 333}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        TempDir dir;
        const Pictures pictures(5);
        TSheetMaker jpeg(Options(dir.Path(), size[0], size[1], TSheetFormat::Jpeg), pictures.names,
                         pictures.fakes.Loader());
        TSheetMaker png(Options(dir.Path(), size[0], size[1], TSheetFormat::Png), pictures.names,
                        pictures.fakes.Loader());
        const TMakeResult jpegRun = jpeg.Make();
        const TMakeResult pngRun = png.Make();
        ASSERT_TRUE(jpegRun.completed) << jpegRun.error;
        ASSERT_TRUE(pngRun.completed) << pngRun.error;
        ASSERT_EQ(pngRun.sheets.size(), 1u);
        EXPECT_EQ(ExtractFileName(pngRun.sheets[0].fileName), "THUMB-00001.png");

        int w = 0, h = 0;
        const std::vector<uint8_t> read = ReadPngRgb(pngRun.sheets[0].fileName, w, h);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(w, size[0]);
        EXPECT_EQ(h, size[1]);
        // The two runs drew the same sheet; the PNG file is that sheet, pixel for pixel.
        const std::vector<uint8_t> drawn = SheetRgb(jpeg.Sheet());
        EXPECT_EQ(SheetRgb(png.Sheet()), drawn);
        EXPECT_TRUE(read == drawn);

        const std::vector<uint8_t> bytes = test::ReadFileBytes(pngRun.sheets[0].fileName);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("sRGB"), std::string::npos);
    }
}

TEST(SheetFormats, ANumberTakenByAnyFormatIsNotUsedAgain) {
    struct Step {
        TSheetFormat format;
        bool html;
        StringList want;  // the names the run writes
    };
    // Two sheets per run (5 pictures on a 2 x 2 grid), into one folder.
    const Step steps[] = {
        {TSheetFormat::Jpeg, false, {"THUMB-00000.jpg", "THUMB-00001.jpg"}},
        {TSheetFormat::Png, true, {"THUMB-00002.png", "THUMB-00003.png"}},
        {TSheetFormat::Jpeg, true, {"THUMB-00004.jpg", "THUMB-00005.jpg"}},
    };
    TempDir dir;
    const Pictures pictures(5);
    for (const Step& step : steps) {
        TSheetOptions o = Options(dir.Path(), 0, 0, step.format);
        o.divX = 2;
        o.divY = 2;
        o.makeHtml = step.html;
        TSheetMaker maker(o, pictures.names, pictures.fakes.Loader());
        const TMakeResult run = maker.Make();
        ASSERT_TRUE(run.completed) << run.error;
        StringList names;
        for (const TSheetRecord& s : run.sheets) names.push_back(ExtractFileName(s.fileName));
        EXPECT_EQ(names, step.want);
    }
    // The PNG run's pages show and chain the PNG sheets.
    const std::string first = test::ReadFileText(dir.File("THUMB-00002.html"));
    const std::string second = test::ReadFileText(dir.File("THUMB-00003.html"));
    EXPECT_NE(first.find("<IMG SRC=\"THUMB-00002.png\" WIDTH=\"640\" HEIGHT=\"480\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("HREF= \"THUMB-00003.html\" >Next"), std::string::npos) << first;
    EXPECT_NE(second.find("<IMG SRC=\"THUMB-00003.png\""), std::string::npos) << second;
    EXPECT_NE(second.find("HREF= \"THUMB-00002.html\" >Back"), std::string::npos) << second;
}

}  // namespace
}  // namespace zorvik
