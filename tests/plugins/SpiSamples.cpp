// SPDX-License-Identifier: MIT
// zorvik-spi-samples FOLDER [--photos]: writes a GIF, a TIFF and a WebP picture into FOLDER, made
// with each format's own writer library, for the demo of the shipped Susie plug-ins. --photos
// adds today's photo formats and what their plug-ins must get right: a HEIC and an AVIF picture
// (libheif's encoders), a JPEG XL one with alpha (libjxl), a DNG (our own writer), a WebP and a
// GIF with transparent areas, and a TIFF stored turned (orientation 6).
#include <gif_lib.h>
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/DngBytes.h"

namespace {

// Every writer below uses this one size. Picture returns kW * 3 bytes per row with no padding, and
// the callers find a pixel at (y * kW + x) * 3. OutsideDisc takes its radius from kH, 240 / 2 - 4
// = 116, so the disc stays inside the picture only while kH is not larger than kW.
constexpr int kW = 320;
constexpr int kH = 240;

// Top-down RGB rows of a picture: rings around a point over a colour gradient.
std::vector<uint8_t> Picture(int cx, int cy, int hue) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t{kW} * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            // The distance is cut to a whole number and divided into bands 12 pixels wide, and the
            // even bands are rings. A distance of 30.5 falls in band 2 and is a ring; 13 falls in
            // band 1 and shows the gradient.
            const bool ring = static_cast<int>(d) / 12 % 2 == 0;
            // The gradient stays within a byte because x ends at kW - 1: 319 * 255 / 320 is 254.
            // The hue must lie in 0 to 255 for the same reason, as 255 - hue is stored too.
            rgb.push_back(static_cast<uint8_t>(ring ? hue : x * 255 / kW));
            rgb.push_back(static_cast<uint8_t>(ring ? 255 - hue : y * 255 / kH));
            rgb.push_back(static_cast<uint8_t>(ring ? 128 : 255 - x * 255 / kW));
        }
    }
    return rgb;
}

// Whether pixel (x, y) lies outside the disc that fills the picture: the transparent corners of
// the pictures with alpha.
bool OutsideDisc(int x, int y) { return std::hypot(x - kW / 2, y - kH / 2) > kH / 2 - 4; }

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The null test comes first, so a failed open never reaches fwrite. A short write counts as a
    // failure just like a failed open.
    const bool ok = file != nullptr && std::fwrite(data, 1, size, file) == size;
    if (file != nullptr) std::fclose(file);
    return ok;
}

bool WriteGif(const std::string& path, bool transparentCorners = false) {
    int error = 0;
    // Passing false lets giflib overwrite an existing file, so the program can run again on the
    // same folder.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) {  // 6 x 6 x 6 colour cube, then greys
        // Entry 215 gives 5, 5 and 5, each times 51, which is white. The greys start at entry 216
        // with black and end at entry 255 with 39 * 6 = 234.
        colors[i] = i < 216 ? GifColorType{static_cast<GifByteType>(i / 36 * 51),
                                           static_cast<GifByteType>(i / 6 % 6 * 51),
                                           static_cast<GifByteType>(i % 6 * 51)}
                            : GifColorType{static_cast<GifByteType>((i - 216) * 6),
                                           static_cast<GifByteType>((i - 216) * 6),
                                           static_cast<GifByteType>((i - 216) * 6)};
    }
    // giflib takes only a power of two as the number of colours, which is why the greys fill the
    // table up to 256. The map stays ours and is freed after the file is closed.
    ColorMapObject* map = GifMakeMapObject(256, colors);
    const std::vector<uint8_t> rgb = Picture(100, 90, 230);
    // The last grey is the transparent index of the picture with transparent corners.
    constexpr GifPixelType kTransparent = 255;
    // These are the four bytes of a GIF graphic control block: flags with the transparency bit
    // set, a delay of zero in two bytes, and the transparent index.
    const GifByteType control[4] = {1, 0, 0, kTransparent};
    // The order matters: the graphic control block applies to the image that follows it, so it
    // must stand between the screen and the image descriptor. A failed step skips the later ones
    // and the row loop.
    bool ok = EGifPutScreenDesc(gif, kW, kH, 8, 0, map) == GIF_OK &&
              (!transparentCorners ||
               EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK) &&
              EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(kW);
    for (int y = 0; ok && y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kW + x) * 3];
            // Adding 25 before dividing by 51 picks the nearest of the six levels. A ring pixel
            // (230, 25, 128) becomes levels 5, 0 and 3, so index 183. The highest possible result
            // is 215, so an opaque pixel can never take the transparent index 255.
            line[x] = static_cast<GifPixelType>((p[0] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 +
                                                (p[2] + 25) / 51);
            if (transparentCorners && OutsideDisc(x, y)) line[x] = kTransparent;
        }
        ok = EGifPutLine(gif, line.data(), kW) == GIF_OK;
    }
    // The close stands before "&& ok" so that it also runs after a failed row; otherwise the
    // handle would leak.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

// The orientation changes only a tag, never the stored rows. With 6 the file still holds 320 x 240
// pixels, and a reader that honours the tag shows them turned by a quarter, as 240 x 320.
bool WriteTiff(const std::string& path, int orientation = 1) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) return false;
    // libtiff needs the size, layout and compression before the first scanline, because they
    // decide how rows are packed into strips. With 16 rows per strip the 240 rows make 15 strips.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    if (orientation != 1) TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    // Not const like the other pictures, because TIFFWriteScanline takes a pointer to writable
    // data.
    std::vector<uint8_t> rgb = Picture(220, 60, 40);
    bool ok = true;
    for (int y = 0; ok && y < kH; ++y) {
        ok = TIFFWriteScanline(tif, &rgb[size_t{static_cast<size_t>(y)} * kW * 3],
                               static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

bool WriteWebp(const std::string& path, bool transparentCorners = false) {
    const std::vector<uint8_t> rgb = Picture(160, 200, 140);
    uint8_t* out = nullptr;
    size_t size = 0;
    if (transparentCorners) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kW + x) * 3];
                rgba.insert(rgba.end(), {p[0], p[1], p[2]});
                rgba.push_back(OutsideDisc(x, y) ? 0 : 255);
            }
        }
        // The fourth argument is the length of a row in bytes, so it is kW * 4 here and kW * 3
        // without alpha. libwebp allocates the output itself, which is why it is released with
        // WebPFree.
        size = WebPEncodeRGBA(rgba.data(), kW, kH, kW * 4, 85.0f, &out);
    } else {
        size = WebPEncodeRGB(rgb.data(), kW, kH, kW * 3, 85.0f, &out);
    }
    if (size == 0) return false;
    const bool ok = WriteFile(path, out, size);
    WebPFree(out);
    return ok;
}

// A HEIF file of the given compression (HEVC: HEIC; AV1: AVIF), 8-bit 4:2:0 as phones write it.
bool WriteHeif(const std::string& path, heif_compression_format format, int hue) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // This fails when libheif has no encoder for the format. Both pointers then stay null, the
    // block below is skipped, and the guarded releases at the end still work.
    bool ok = heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok;
    heif_image* image = nullptr;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 80);
        heif_image_create(kW, kH, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, kW, kH, 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const std::vector<uint8_t> rgb = Picture(kW / 3, kH / 2, hue);
        // libheif may pad its rows, so the stride can be larger than kW * 3 and the picture has to
        // be copied row by row.
        for (int y = 0; y < kH; ++y) {
            std::copy_n(&rgb[size_t{static_cast<size_t>(y)} * kW * 3], kW * 3,
                        plane + static_cast<ptrdiff_t>(y) * stride);
        }
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
                 heif_error_Ok &&
             heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    }
    if (image != nullptr) heif_image_release(image);
    if (encoder != nullptr) heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// A JPEG XL file with alpha: the rings in a disc, transparent corners.
bool WriteJxl(const std::string& path) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    // This fills in the defaults, so it must come before the fields set below.
    JxlEncoderInitBasicInfo(&info);
    info.xsize = kW;
    info.ysize = kH;
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = 8;
    // JPEG XL counts alpha as an extra channel, so alpha_bits and this count have to agree with
    // the four channels of the pixel format.
    info.num_extra_channels = 1;
    info.uses_original_profile = JXL_FALSE;
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    bool ok = JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS &&
              JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
    // The settings belong to the encoder and are released with it.
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderSetFrameDistance(settings, 1.0f);
    const std::vector<uint8_t> rgb = Picture(kW * 2 / 3, kH / 3, 60);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kW + x) * 3];
            rgba.insert(rgba.end(), {p[0], p[1], p[2]});
            rgba.push_back(OutsideDisc(x, y) ? 0 : 255);
        }
    }
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
    ok = ok &&
         JxlEncoderAddImageFrame(settings, &format, rgba.data(), rgba.size()) == JXL_ENC_SUCCESS;
    // This tells libjxl that no more frames follow. Without it the output loop could not finish
    // the file.
    JxlEncoderCloseInput(encoder);
    std::vector<uint8_t> out(1 << 16);
    uint8_t* next = out.data();
    size_t avail = out.size();
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while (ok &&
           (status = JxlEncoderProcessOutput(encoder, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
        // The resize may move the buffer, so the number of bytes written is taken first and the
        // pointer rebuilt from it. If 65,536 bytes are full, the buffer grows to 131,072 and
        // 65,536 are free again.
        const size_t used = static_cast<size_t>(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        avail = out.size() - used;
    }
    JxlEncoderDestroy(encoder);
    ok = ok && status == JXL_ENC_SUCCESS;
    return ok && WriteFile(path, out.data(), static_cast<size_t>(next - out.data()));
}

// A DNG of the rings, developed by the camera raw plug-in.
bool WriteDng(const std::string& path) {
    zorvik::test::DngFixture f;
    f.width = kW;
    f.height = kH;
    const std::vector<uint8_t> rgb = Picture(kW / 2, kH * 2 / 3, 200);
    f.scene = [&](int x, int y, double out[3]) {
        const uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kW + x) * 3];
        // The power of 2.2 turns display values into roughly linear light, as a sensor would
        // record it: 128 becomes about 0.22. The lambda refers to rgb, which must stay alive until
        // MakeDng returns.
        for (int c = 0; c < 3; ++c) out[c] = std::pow(p[c] / 255.0, 2.2);
    };
    const zorvik::test::Bytes bytes = zorvik::test::MakeDng(f);
    return WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    // The length test guards argv[2]. A third argument other than --photos leads to the usage text
    // and exit code 2, while a failed write gives 1.
    const bool photos = argc == 3 && std::string_view(argv[2]) == "--photos";
    if (argc != 2 && !photos) {
        std::fprintf(stderr, "usage: zorvik-spi-samples FOLDER [--photos]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    // The overload with an error code does not throw. If the folder cannot be made, the first
    // writer fails to open its file and the message below is printed.
    std::filesystem::create_directories(folder, ec);
    // The chain stops at the first failure; files written before it stay in the folder.
    bool ok = WriteGif(folder + "/rings.gif") && WriteTiff(folder + "/rings.tif") &&
              WriteWebp(folder + "/rings.webp");
    if (ok && photos) {
        ok = WriteHeif(folder + "/phone.heic", heif_compression_HEVC, 30) &&
             WriteHeif(folder + "/web.avif", heif_compression_AV1, 170) &&
             WriteJxl(folder + "/disc.jxl") && WriteDng(folder + "/camera.dng") &&
             WriteWebp(folder + "/disc.webp", true) && WriteGif(folder + "/disc.gif", true) &&
             WriteTiff(folder + "/turned.tif", 6);
    }
    if (!ok) std::fprintf(stderr, "zorvik-spi-samples: cannot write the pictures\n");
    return ok ? 0 : 1;
}
