// SPDX-License-Identifier: MIT
// How well a sheet shows a photo with fine detail. The default (smooth) drawing is scored against
// a box filter the test draws itself from the full-size picture; the nearest rule, kept behind
// its switch, still draws exactly the designed pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "sheets/PictureLoader.h"
#include "sheets/SheetLayout.h"
#include "sheets/SheetMaker.h"
#include "support/JpegFixtures.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A width x height RGB stand-in for a photo with fine detail: texture at every scale from single
// pixels up, with an amplitude that grows with the scale as in photos of nature (value noise in
// octaves), under sharp-edged shapes and a colour gradient.
std::vector<uint8_t> FineDetail(int width, int height) {
    std::vector<double> texture(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0);
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    };
    double amplitudes = 0.0;
    for (int scale = 1; scale <= 256; scale *= 2) {
        const int gw = width / scale + 2;
        const int gh = height / scale + 2;
        std::vector<double> grid(static_cast<size_t>(gw) * static_cast<size_t>(gh));
        for (double& g : grid) g = next();
        const double amplitude = std::pow(scale, 0.7);
        amplitudes += amplitude;
        for (int y = 0; y < height; ++y) {
            const double gy = static_cast<double>(y) / scale;
            const int iy = static_cast<int>(gy);
            const double fy = gy - iy;
            for (int x = 0; x < width; ++x) {
                const double gx = static_cast<double>(x) / scale;
                const int ix = static_cast<int>(gx);
                const double fx = gx - ix;
                const auto at = [&](int cx, int cy) {
                    return grid[static_cast<size_t>(cy) * static_cast<size_t>(gw) +
                                static_cast<size_t>(cx)];
                };
                const double v = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                                 (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
                texture[static_cast<size_t>(y) * static_cast<size_t>(width) +
                        static_cast<size_t>(x)] += amplitude * v;
            }
        }
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const double t = 1.6 * texture[i] / amplitudes;
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const bool shape = ((x / 97) + (y / 131)) % 4 == 0;
            const double base[3] = {0.35 + 0.3 * u, 0.5 - 0.2 * v, 0.3 + 0.25 * u * v};
            for (int c = 0; c < 3; ++c) {
                double value = base[c] + t * (c == 1 ? 1.0 : 0.8);
                if (shape) value = 0.9 - 0.7 * value;
                rgb[i * 3 + static_cast<size_t>(c)] =
                    static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
            }
        }
    }
    return rgb;
}

// The file decoded whole by libjpeg itself, RGB.
std::vector<uint8_t> DecodeWhole(const std::vector<uint8_t>& file, int& width, int& height) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// The box filter: every drawn pixel is the mean of the picture over exactly its area, pixels
// at the area's edges weighed by the part of them inside it.
std::vector<double> BoxFilter(const std::vector<uint8_t>& rgb, int width, int height, int drawWidth,
                              int drawHeight) {
    const auto weights = [](int count, int drawCount, int d, int i) {
        const double from = static_cast<double>(d) * count / drawCount;
        const double to = static_cast<double>(d + 1) * count / drawCount;
        return std::max(0.0, std::min(to, i + 1.0) - std::max(from, static_cast<double>(i)));
    };
    std::vector<double> out(static_cast<size_t>(drawWidth) * drawHeight * 3, 0.0);
    const double area = static_cast<double>(width) / drawWidth * height / drawHeight;
    for (int dy = 0; dy < drawHeight; ++dy) {
        const int y0 = dy * height / drawHeight;
        const int y1 = std::min(height, (dy + 1) * height / drawHeight + 1);
        for (int dx = 0; dx < drawWidth; ++dx) {
            const int x0 = dx * width / drawWidth;
            const int x1 = std::min(width, (dx + 1) * width / drawWidth + 1);
            double* o = &out[(static_cast<size_t>(dy) * drawWidth + dx) * 3];
            for (int y = y0; y < y1; ++y) {
                const double wy = weights(height, drawHeight, dy, y);
                for (int x = x0; x < x1; ++x) {
                    const double w = wy * weights(width, drawWidth, dx, x);
                    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                    for (int c = 0; c < 3; ++c) o[c] += w * p[c];
                }
            }
            for (int c = 0; c < 3; ++c) o[c] /= area;
        }
    }
    return out;
}

// PSNR in dB of the sheet's pixels in rect against the reference (RGB, rect-sized).
double Psnr(const Bitmap& sheet, const Rect& rect, const std::vector<double>& reference) {
    double squares = 0.0;
    size_t i = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x, i += 3) {
            const TColor c = sheet.PixelColor(x, y);
            const double rgb[3] = {static_cast<double>(GetRValue(c)),
                                   static_cast<double>(GetGValue(c)),
                                   static_cast<double>(GetBValue(c))};
            for (int k = 0; k < 3; ++k)
                squares += (rgb[k] - reference[i + k]) * (rgb[k] - reference[i + k]);
        }
    }
    const double mse = squares / static_cast<double>(i);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct Photo {
    test::TempDir dir;
    std::string file;
    std::vector<uint8_t> original;  // RGB before encoding
    int width = 2400;
    int height = 1800;
    Photo() {
        original = FineDetail(width, height);
        test::JpegFixture f;
        f.width = width;
        f.height = height;
        f.samples = original;
        f.quality = 92;
        const std::vector<uint8_t> bytes = test::EncodeJpeg(f);
        file = dir.File("detail.jpg");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

// Made once: drawing the photo takes a moment.
const Photo& ThePhoto() {
    static const Photo photo;
    return photo;
}

// One sheet of the photo in the first cell, 1600 x 1200 at 4 x 4: cells 400 x 300 (the picture
// shrinks 6 times), or 640 x 480 at 8 x 6 (80 x 80 cells, 30 times).
// smooth: as given, or the default when not.
Bitmap DrawSheet(const Photo& photo, int sizeIndex, int div, std::optional<bool> smooth,
                 Rect& picture) {
    TSheetOptions o;
    o.sizeIndex = sizeIndex;
    o.divX = div;
    o.divY = div == 4 ? 4 : 6;
    o.showFileName = false;
    if (smooth) o.smooth = *smooth;
    TSheetMaker maker(o, {photo.file}, BuiltInPictureLoader());
    EXPECT_TRUE(maker.ViewOnly(0));
    TFitBounds fitted;
    const TSheetLayout& layout = maker.Layout();
    FitPicture(photo.width, photo.height, layout.PictureAreaWidth(), layout.PictureAreaHeight(),
               fitted);
    picture = layout.PictureRect(0, 0, fitted);
    Bitmap sheet;
    sheet.Assign(maker.Sheet());
    return sheet;
}

// Scored by PSNR against the test's own box filter of the full-size decode, the default sheet
// comes within 1.5 dB of the 44.2 dB that area averaging reaches on real photos (so at least
// 42.7 dB), at a cell six and one thirty times smaller than the photo; the nearest rule, which
// drops whole rows and columns, falls far behind.
TEST(ScalingQuality, TheDefaultSheetIsCloseToABoxFilteredReference) {
    const Photo& photo = ThePhoto();
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> decoded =
        DecodeWhole(test::ReadFileBytes(photo.file), width, height);
    ASSERT_EQ(width, photo.width);
    struct Case {
        int sizeIndex, div;
    };
    for (const Case c : {Case{5, 4}, Case{0, 8}}) {
        Rect rect{};
        const Bitmap smooth = DrawSheet(photo, c.sizeIndex, c.div, std::nullopt, rect);
        const Bitmap nearest = DrawSheet(photo, c.sizeIndex, c.div, false, rect);
        const std::vector<double> reference =
            BoxFilter(decoded, width, height, rect.Width(), rect.Height());
        const double smoothPsnr = Psnr(smooth, rect, reference);
        const double nearestPsnr = Psnr(nearest, rect, reference);
        RecordProperty("psnr_" + std::to_string(rect.Width()) + "_default",
                       std::to_string(smoothPsnr));
        RecordProperty("psnr_" + std::to_string(rect.Width()) + "_nearest",
                       std::to_string(nearestPsnr));
        SCOPED_TRACE("drawn at " + std::to_string(rect.Width()) + " x " +
                     std::to_string(rect.Height()) + ": default " + std::to_string(smoothPsnr) +
                     " dB, nearest " + std::to_string(nearestPsnr) + " dB");
        EXPECT_GE(smoothPsnr, 44.2 - 1.5);
        EXPECT_LE(nearestPsnr, smoothPsnr - 15.0);
    }
}

// The nearest rule stays the designed one: destination pixel (dx, dy) of the picture's
// rectangle shows pixel (dx * width / drawWidth, dy * height / drawHeight) of the picture, as
// decoded by libjpeg itself.
TEST(ScalingQuality, NearestDrawsExactlyTheDesignedPixels) {
    const Photo& photo = ThePhoto();
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> decoded =
        DecodeWhole(test::ReadFileBytes(photo.file), width, height);
    Rect rect{};
    const Bitmap sheet = DrawSheet(photo, 0, 8, false, rect);
    ASSERT_EQ(rect.Width(), 80);
    ASSERT_EQ(rect.Height(), 60);
    for (int dy = 0; dy < rect.Height(); ++dy) {
        for (int dx = 0; dx < rect.Width(); ++dx) {
            const size_t sx = static_cast<size_t>(dx) * static_cast<size_t>(width) / 80;
            const size_t sy = static_cast<size_t>(dy) * static_cast<size_t>(height) / 60;
            const uint8_t* p = &decoded[(sy * static_cast<size_t>(width) + sx) * 3];
            ASSERT_EQ(sheet.PixelColor(rect.left + dx, rect.top + dy), RGBColor(p[0], p[1], p[2]))
                << dx << "," << dy;
        }
    }
}

}  // namespace
}  // namespace zorvik
