// SPDX-License-Identifier: MIT
// zorvik-spi-samples FOLDER: writes a GIF, a TIFF and a WebP picture into FOLDER, made with each
// format's own writer library, for the demo of the shipped Susie plug-ins.
#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

// Top-down RGB rows of a picture: rings around a point over a colour gradient.
std::vector<uint8_t> Picture(int cx, int cy, int hue) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t{kW} * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            const bool ring = static_cast<int>(d) / 12 % 2 == 0;
            rgb.push_back(static_cast<uint8_t>(ring ? hue : x * 255 / kW));
            rgb.push_back(static_cast<uint8_t>(ring ? 255 - hue : y * 255 / kH));
            rgb.push_back(static_cast<uint8_t>(ring ? 128 : 255 - x * 255 / kW));
        }
    }
    return rgb;
}

bool WriteGif(const std::string& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) {  // 6 x 6 x 6 colour cube, then greys
        colors[i] = i < 216 ? GifColorType{static_cast<GifByteType>(i / 36 * 51),
                                           static_cast<GifByteType>(i / 6 % 6 * 51),
                                           static_cast<GifByteType>(i % 6 * 51)}
                            : GifColorType{static_cast<GifByteType>((i - 216) * 6),
                                           static_cast<GifByteType>((i - 216) * 6),
                                           static_cast<GifByteType>((i - 216) * 6)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colors);
    const std::vector<uint8_t> rgb = Picture(100, 90, 230);
    bool ok = EGifPutScreenDesc(gif, kW, kH, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(kW);
    for (int y = 0; ok && y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kW + x) * 3];
            line[x] = static_cast<GifPixelType>((p[0] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 +
                                                (p[2] + 25) / 51);
        }
        ok = EGifPutLine(gif, line.data(), kW) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

bool WriteTiff(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> rgb = Picture(220, 60, 40);
    bool ok = true;
    for (int y = 0; ok && y < kH; ++y) {
        ok = TIFFWriteScanline(tif, &rgb[size_t{static_cast<size_t>(y)} * kW * 3],
                               static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

bool WriteWebp(const std::string& path) {
    const std::vector<uint8_t> rgb = Picture(160, 200, 140);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(rgb.data(), kW, kH, kW * 3, 85.0f, &out);
    if (size == 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool ok = file != nullptr && std::fwrite(out, 1, size, file) == size;
    if (file != nullptr) std::fclose(file);
    WebPFree(out);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvik-spi-samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const bool ok = WriteGif(folder + "/rings.gif") && WriteTiff(folder + "/rings.tif") &&
                    WriteWebp(folder + "/rings.webp");
    if (!ok) std::fprintf(stderr, "zorvik-spi-samples: cannot write the pictures\n");
    return ok ? 0 : 1;
}
