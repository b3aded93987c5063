// SPDX-License-Identifier: MIT
#pragma once
// Small DNG files written inside the tests: a 16-bit RGGB mosaic whose camera colours are linear
// sRGB (so a developed picture shows the colours it was made of), an orientation, and optionally
// a JPEG preview in IFD0 with the raw data in a SubIFD, as cameras and converters store them.
// Header-only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/TiffBytes.h"

namespace zorvik::test {

struct DngFixture {
    int width = 64;  // the mosaic, even sizes
    int height = 48;
    // The scene: linear red, green and blue in 0..1 at a mosaic pixel.
    std::function<void(int x, int y, double rgb[3])> scene;
    int orientation = 1;  // TIFF orientation 1..8
    Bytes previewJpeg;    // empty: no preview
    int previewWidth = 0;
    int previewHeight = 0;
};

inline constexpr uint16_t kDngWhiteLevel = 4095;

inline Bytes MakeDng(const DngFixture& f) {
    TiffBuilder tiff;
    const bool preview = !f.previewJpeg.empty();
    const int main = tiff.AddIfd();
    const int raw = preview ? tiff.AddIfd(false) : main;

    // The mosaic: red at even rows and columns, blue at odd ones, green between.
    Bytes mosaic;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            double rgb[3] = {0, 0, 0};
            f.scene(x, y, rgb);
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            const double v = std::clamp(rgb[channel], 0.0, 1.0);
            tiff.Put(mosaic, static_cast<uint32_t>(v * kDngWhiteLevel + 0.5), 2);
        }
    }
    const int mosaicBlob = tiff.AddBlob(std::move(mosaic));

    tiff.Ascii(main, 271, "Zorvik");
    tiff.Ascii(main, 272, "Test Camera");
    tiff.Shorts(main, 274, {static_cast<uint16_t>(f.orientation)});
    tiff.Raw(main, 50706, TiffBuilder::kByte, 4, {1, 4, 0, 0});  // DNG version
    tiff.Raw(main, 50707, TiffBuilder::kByte, 4, {1, 1, 0, 0});
    tiff.Ascii(main, 50708, "Zorvik Test Camera");
    // XYZ (D65) to camera colours: the matrix of linear sRGB, so camera colours are sRGB's.
    tiff.Rationals(main, 50721,
                   {{32406, 10000},
                    {-15372, 10000},
                    {-4986, 10000},
                    {-9689, 10000},
                    {18758, 10000},
                    {415, 10000},
                    {557, 10000},
                    {-2040, 10000},
                    {10570, 10000}},
                   true);
    tiff.Rationals(main, 50728, {{1, 1}, {1, 1}, {1, 1}}, false);  // neutral as shot
    tiff.Shorts(main, 50778, {21});                                // D65

    if (preview) {
        tiff.Longs(main, 254, {1});  // a reduced picture
        tiff.Longs(main, 256, {static_cast<uint32_t>(f.previewWidth)});
        tiff.Longs(main, 257, {static_cast<uint32_t>(f.previewHeight)});
        tiff.Shorts(main, 258, {8, 8, 8});
        tiff.Shorts(main, 259, {7});  // JPEG
        tiff.Shorts(main, 262, {6});  // YCbCr
        tiff.OffsetOf(main, 273, tiff.AddBlob(f.previewJpeg));
        tiff.Shorts(main, 277, {3});
        tiff.Longs(main, 278, {static_cast<uint32_t>(f.previewHeight)});
        tiff.Longs(main, 279, {static_cast<uint32_t>(f.previewJpeg.size())});
        tiff.Shorts(main, 284, {1});
        tiff.OffsetOf(main, 330, raw, true);  // SubIFDs
    }
    tiff.Longs(raw, 254, {0});
    tiff.Longs(raw, 256, {static_cast<uint32_t>(f.width)});
    tiff.Longs(raw, 257, {static_cast<uint32_t>(f.height)});
    tiff.Shorts(raw, 258, {16});
    tiff.Shorts(raw, 259, {1});      // uncompressed
    tiff.Shorts(raw, 262, {32803});  // colour filter array
    tiff.OffsetOf(raw, 273, mosaicBlob);
    tiff.Shorts(raw, 277, {1});
    tiff.Longs(raw, 278, {static_cast<uint32_t>(f.height)});
    tiff.Longs(raw, 279, {static_cast<uint32_t>(f.width * f.height * 2)});
    tiff.Shorts(raw, 284, {1});
    tiff.Shorts(raw, 33421, {2, 2});                            // pattern of 2 x 2
    tiff.Raw(raw, 33422, TiffBuilder::kByte, 4, {0, 1, 1, 2});  // R G / G B
    tiff.Shorts(raw, 50717, {kDngWhiteLevel});
    return tiff.Build();
}

}  // namespace zorvik::test
