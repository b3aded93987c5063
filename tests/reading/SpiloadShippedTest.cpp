// SPDX-License-Identifier: MIT
// The plug-ins we ship, read through the host: pictures are made here with the format's own
// writer library and must come back with the right pixels.
#include <cstdio>  // before jpeglib.h, which needs FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SpiTestMode.h"
#include "app/Startup.h"
#include "platform/Bitmap.h"
#include "platform/Orientation.h"
#include "reading/LoadPicture.h"
#include "support/IccProfiles.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;

// The sides differ and are both odd, so swapped sides show up, and so do mistakes in row padding:
// a 24-bit row is 7 * 3 = 21 bytes, not a multiple of four. Both must stay below 256, because
// WritePng stores each in the last byte of a four-byte field.
constexpr int kW = 7;
constexpr int kH = 5;

// The colour of pixel (x, y) of the true-colour test pictures.
RGBQuad TestPixel(int x, int y) {
    // RGBQuad takes its values as blue, green, red, so the red channel is the falling one. Pixel
    // (2, 1) is blue 67, green 53, red 201. Within 7 x 5 nothing leaves the byte range; in larger
    // pictures the casts wrap modulo 256 (x = 9 gives blue 277, stored as 21), which is harmless
    // because writers and expectations share this function.
    return RGBQuad{static_cast<uint8_t>(x * 30 + 7), static_cast<uint8_t>(y * 50 + 3),
                   static_cast<uint8_t>(250 - x * 20 - y * 9), 0};
}

// Top-down RGB bytes of the test picture.
std::vector<uint8_t> TestRgb(int width = kW, int height = kH) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBQuad c = TestPixel(x, y);
            // The quad is stored blue first, while the encoder libraries take red first, so the
            // channels are reordered here by name.
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
    }
    return rgb;
}

// Palette of the indexed test pictures.
RGBQuad PaletteColor(int i) {
    // Blue falls by one for each index, so no two of the 256 entries are equal and a wrong index
    // shows as a wrong colour. Entry 9, for example, is blue 246, green 63, red 27. Red wraps from
    // index 86 on.
    return RGBQuad{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7 % 256),
                   static_cast<uint8_t>(i * 3), 0};
}
// The result lies in 1..40. That keeps index 0 free for the transparent entry of the GIF pictures,
// and lets the TIFF writers multiply by 6 (at most 240) without leaving a byte. Pixel (3, 2) gives
// (15 + 22) % 40 + 1 = 38.
int TestIndex(int x, int y) { return (x * 5 + y * 11) % 40 + 1; }

// ---- writers ----

struct GifFrame {
    // By default the frame covers the whole screen. A test that moves or shrinks it must keep left
    // + width within screenW and top + height within screenH.
    int screenW = kW, screenH = kH;
    int left = 0, top = 0, width = kW, height = kH;
    bool interlace = false;
    int transparent = -1;  // index, -1 none
    int background = 0;
};

// Writes one frame with a global palette of 256 colours. Like the other writers here it returns
// void, because the ASSERT_ macros can only be used in a function without a return value.
void WriteGif(const std::string& path, const GifFrame& f) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) {
        const RGBQuad c = PaletteColor(i);
        colors[i] = GifColorType{c.red, c.green, c.blue};
    }
    // The library keeps its own copy of the map in the screen descriptor, so this one still
    // belongs to the writer and is freed at the end.
    ColorMapObject* map = GifMakeMapObject(256, colors);
    // Transparency is a feature of the 89a version of the format. The version must be chosen
    // before the screen descriptor is put, since the file's signature is written at that point.
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, f.screenW, f.screenH, 8, f.background, map), GIF_OK);
    // The graphics control block applies to the image that follows it, so it has to go out before
    // the image descriptor.
    if (f.transparent >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, f.transparent};
        GifByteType block[4];
        const size_t size = EGifGCBToExtension(&control, block);
        ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), block),
                  GIF_OK);
    }
    ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr),
              GIF_OK);
    std::vector<int> rows;
    // The encoder writes lines in the order it is given them, even for an interlaced image, so the
    // four passes are laid out by hand. With 5 rows the passes give 0, then 4, then 2, then 1 and
    // 3. Without this order the decoder would put the lines in the wrong places.
    if (f.interlace) {
        for (int pass = 0; pass < 4; ++pass) {
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int r = start[pass]; r < f.height; r += step[pass]) rows.push_back(r);
        }
    } else {
        for (int r = 0; r < f.height; ++r) rows.push_back(r);
    }
    for (int r : rows) {
        std::vector<GifPixelType> line;
        for (int x = 0; x < f.width; ++x) {
            // The diagonal gets index 0, which becomes the see-through part when the frame names 0
            // as transparent. The test compares with r, the row in the picture, not with the
            // position in the writing order, so interlaced and plain files hold the same pixels.
            line.push_back(static_cast<GifPixelType>(x == r ? 0 : TestIndex(x, r)));
        }
        ASSERT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
}

enum class TiffKind { Rgb, RgbLzwTwoPages, Palette, Gray, RgbUnassociatedAlpha };

void WriteTiff(const std::string& path, TiffKind kind) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // The second page holds inverted colours, so a reader that picks the last page, or draws one
    // over the other, fails the pixel comparison.
    const int pages = kind == TiffKind::RgbLzwTwoPages ? 2 : 1;
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
        std::vector<uint8_t> pixels;
        if (kind == TiffKind::RgbUnassociatedAlpha) {
            // Every other pixel fully transparent: its stored colour must still come back.
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
            const std::vector<uint8_t> rgb = TestRgb();
            for (size_t i = 0; i < rgb.size(); i += 3) {
                pixels.insert(pixels.end(), {rgb[i], rgb[i + 1], rgb[i + 2]});
                // i / 3 is the pixel number. Since the width is odd, alternating along that number
                // gives a chessboard: pixel 0 is transparent, pixel 6 ends the first row
                // transparent, and pixel 7 starts the second row opaque.
                pixels.push_back((i / 3) % 2 == 0 ? 0 : 255);
            }
        } else if (kind == TiffKind::Rgb || kind == TiffKind::RgbLzwTwoPages) {
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            if (kind == TiffKind::RgbLzwTwoPages)
                TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            pixels = TestRgb();
            if (page == 1) {
                for (auto& b : pixels) b = static_cast<uint8_t>(~b);  // a page that must not show
            }
        } else {
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            // Grey and palette files store the same bytes, and just the photometric tag and the
            // colour map differ. Pixel (0, 0) stores 6: a grey level of 6 in one file, palette
            // entry 6 (blue 249, green 42, red 18) in the other.
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x)
                    pixels.push_back(static_cast<uint8_t>(TestIndex(x, y) * 6));
            }
            if (kind == TiffKind::Gray) {
                TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            } else {
                TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
                std::vector<uint16_t> r(256), g(256), b(256);
                for (int i = 0; i < 256; ++i) {
                    const RGBQuad c = PaletteColor(i);
                    // TIFF colour maps hold 16-bit levels. Multiplying by 257 repeats the byte in
                    // both halves, so 255 becomes 65535 and 0x12 becomes 0x1212, and taking the
                    // high byte gives back the exact original level.
                    r[i] = static_cast<uint16_t>(c.red * 257);
                    g[i] = static_cast<uint16_t>(c.green * 257);
                    b[i] = static_cast<uint16_t>(c.blue * 257);
                }
                // The library reads as many entries from each array as the bit depth allows, 256
                // for 8 bits, so the depth must be set before the map and the three arrays must be
                // that long.
                TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
            }
        }
        // Derived from the data rather than from the kind: 7 bytes for grey and palette, 21 for
        // RGB, 28 with alpha.
        const size_t rowBytes = pixels.size() / kH;
        for (int y = 0; y < kH; ++y) {
            ASSERT_EQ(
                TIFFWriteScanline(tif, pixels.data() + rowBytes * y, static_cast<uint32_t>(y), 0),
                1);
        }
        // Ends the page and starts a fresh directory with default tags. This is why each pass of
        // the loop sets its tags again instead of once before it.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

void WriteWebp(const std::string& path) {
    const std::vector<uint8_t> rgb = TestRgb();
    uint8_t* out = nullptr;
    // The encoder returns 0 on failure and otherwise allocates the output, which must go back
    // through WebPFree. The stride is in bytes, 7 * 3 = 21, with no padding between rows.
    const size_t size = WebPEncodeLosslessRGB(rgb.data(), kW, kH, kW * 3, &out);
    ASSERT_GT(size, 0u);
    test::WriteFileBytes(path, std::vector<uint8_t>(out, out + size));
    WebPFree(out);
}

// An animation of two lossless frames: the test picture, then its inverse.
void WriteAnimatedWebp(const std::string& path) {
    WebPAnimEncoderOptions options;
    ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(kW, kH, &options);
    ASSERT_NE(encoder, nullptr);
    WebPConfig config;
    ASSERT_TRUE(WebPConfigInit(&config));
    config.lossless = 1;
    std::vector<uint8_t> rgb = TestRgb();
    for (int frame = 0; frame < 2; ++frame) {
        WebPPicture picture;
        ASSERT_TRUE(WebPPictureInit(&picture));
        // Lossless coding works on ARGB samples. The flag has to be set before the import, which
        // otherwise converts the pixels to YUV and loses exact colours.
        picture.use_argb = 1;
        picture.width = kW;
        picture.height = kH;
        ASSERT_TRUE(WebPPictureImportRGB(&picture, rgb.data(), kW * 3));
        ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config));
        WebPPictureFree(&picture);
        // Inverts the buffer for the next frame. The encoder has already taken the frame in, so
        // neither the buffer nor the freed picture is needed by it any more.
        for (auto& b : rgb) b = static_cast<uint8_t>(~b);
    }
    // A null frame marks the end of the animation. Its time stamp gives the last frame its length:
    // the frames start at 0 and 100, and 200 closes the second one.
    ASSERT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr));
    WebPData data;
    WebPDataInit(&data);
    ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
    test::WriteFileBytes(path, std::vector<uint8_t>(data.bytes, data.bytes + data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
}

void WriteJpeg(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler must be in place before the compressor is created, because creating it can
    // already report an error through this pointer.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = kW;
    cinfo.image_height = kH;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // This has to follow jpeg_set_defaults, which gives the brightness component a factor of 2 in
    // both directions and so halves the colour resolution. With 1 in all components each pixel
    // keeps its own colour sample. The remaining loss from the colour conversion and rounding is
    // what the tolerance of 8 in the Jpeg case allows for.
    cinfo.comp_info[0].h_samp_factor = 1;  // no chroma subsampling: colours stay close
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> rgb = TestRgb();
    // The library advances next_scanline itself as it accepts rows, so the loop has no counter of
    // its own and the row pointer follows the library's position.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + cinfo.next_scanline * kW * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

// Appends one PNG chunk: length, four-letter type, data, checksum, with the numbers stored high
// byte first. The length counts the data alone, while the checksum covers type and data, hence the
// start position taken after the length. An empty data vector is valid and gives the 12-byte chunk
// used for IEND.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    const auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(v >> s));
    };
    put32(static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(
        static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

void WritePng(const std::string& path) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The header is 13 bytes: width and height in four bytes each, then 8 bits per channel, colour
    // type 2 for RGB, and zeros for compression, filter and no interlacing.
    PutChunk(png, "IHDR", {0, 0, 0, kW, 0, 0, 0, kH, 8, 2, 0, 0, 0});
    const std::vector<uint8_t> rgb = TestRgb();
    std::vector<uint8_t> raw;
    for (int y = 0; y < kH; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rgb.begin() + y * kW * 3, rgb.begin() + (y + 1) * kW * 3);
    }
    // size goes in as the room available and comes out as the bytes used. The raw data is 5 * (1 +
    // 21) = 110 bytes, and compressBound gives a buffer large enough even if it does not shrink.
    // The unused tail must be cut off before the chunk is written, as it would otherwise count as
    // picture data.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    ASSERT_EQ(compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(size);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    test::WriteFileBytes(path, png);
}

// ---- expectations ----

using Expected = std::function<RGBQuad(int x, int y)>;

// One row of the format table: how to make the file, and what the host must return for it. The
// file name carries the extension on purpose, since some cases pair a name with unexpected content
// or unusual letter case.
struct ShippedCase {
    const char* label;
    const char* fileName;
    std::function<void(const std::string&)> write;
    int width, height;
    Expected pixel;
    int tolerance;  // per channel, for lossy formats
};

// Mirrors the line built in WriteGif: the diagonal is index 0, the rest is TestIndex. Both places
// must change together.
RGBQuad IndexedPixel(int x, int y) { return PaletteColor(x == y ? 0 : TestIndex(x, y)); }

// The GIF frame of FramedGif: 4 x 3 at (2, 1) on an 8 x 6 screen, index 0 transparent, the
// background index 9.
GifFrame FramedGif() {
    GifFrame f;
    f.screenW = 8;
    f.screenH = 6;
    f.left = 2;
    f.top = 1;
    f.width = 4;
    f.height = 3;
    f.transparent = 0;
    f.background = 9;
    return f;
}

// Expected colours when nothing is blended: the area outside the frame and the frame's transparent
// diagonal both take the GIF's own background entry. Pixel (3, 2) is (1, 1) in the frame, so it
// shows entry 9; pixel (4, 2) is (2, 1) in the frame and shows entry 22.
RGBQuad FramedPixel(int x, int y) {
    const int fx = x - 2;
    const int fy = y - 1;
    if (fx < 0 || fx >= 4 || fy < 0 || fy >= 3 || fx == fy) return PaletteColor(9);
    return PaletteColor(TestIndex(fx, fy));
}

RGBQuad GrayPixel(int x, int y) {
    const auto v = static_cast<uint8_t>(TestIndex(x, y) * 6);
    return RGBQuad{v, v, v, 0};
}
RGBQuad PalettePixel(int x, int y) { return PaletteColor(TestIndex(x, y) * 6); }

// The case's label, also in the test's name: the same on every build.
void PrintTo(const ShippedCase& c, std::ostream* os) { *os << c.label; }

class SpiloadShipped : public testing::TestWithParam<ShippedCase> {};

TEST_P(SpiloadShipped, ReadsThePicture) {
    const ShippedCase& c = GetParam();
    TempDir dir;
    // The configuration file names the directory of the plug-ins and must exist before
    // OpenReadingWorld is called. The in-process choice, too, is set before that call.
    test::WriteFileText(dir.File("susieplg.cnf"), std::string(ZORVIK_SHIPPED_SPI_DIR) + "\n");
    const auto world = std::make_unique<TStartup>(dir.Path() + "/", dir.Path() + "/");
    world->FPluginsInProcess = test::TestHostOptions().inProcess;
    world->OpenReadingWorld();
    ASSERT_TRUE(world->FSusieReady);
    // Masks and status text are compared in full, including the order of the plug-ins. Adding,
    // removing or reordering a shipped plug-in or one of its extensions means updating both
    // strings.
    ASSERT_EQ(world->FMasks.at(0),
              "*.gif;*.heic;*.heif;*.hif;*.avif;*.jpg;*.jpeg;*.jif;*.jpe;*.jxl;*.png;*.dng;*.cr2;"
              "*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw;*.tif;*.tiff;*.webp;*.bmp");
    EXPECT_EQ(world->StatusText(),
              "Loaded Susie plugin:.GIF picture HEIF picture AVIF picture JPEG picture JPEG XL "
              "picture PNG picture Camera raw picture TIFF picture WebP picture ");

    const std::string file = dir.File(c.fileName);
    c.write(file);
    Bitmap picture;
    std::string reason;
    // LoadPicture returns true on failure, so ASSERT_FALSE means the read succeeded. The size is
    // asserted before the loop, because the loop reads pixels at the expected size.
    ASSERT_FALSE(LoadPicture(picture, file, world->Susie(), &reason)) << reason;
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const RGBQuad want = c.pixel(x, y);
            const TColor got = picture.PixelColor(x, y);
            // A tolerance of 0 makes this an exact comparison, which the cases of the lossless
            // formats use.
            EXPECT_NEAR(GetRValue(got), want.red, c.tolerance) << x << "," << y;
            EXPECT_NEAR(GetGValue(got), want.green, c.tolerance) << x << "," << y;
            EXPECT_NEAR(GetBValue(got), want.blue, c.tolerance) << x << "," << y;
        }
    }

    // A damaged copy is a failed read that leaves the target empty.
    std::vector<uint8_t> bytes = test::ReadFileBytes(file);
    // 24 bytes keep the signature, so the format is still recognised, but not the picture: a PNG
    // ends right after the width and height in its header. The same Bitmap is used again because
    // it still holds the good picture, which shows that a failed read clears its target.
    bytes.resize(std::min<size_t>(bytes.size(), 24));
    test::WriteFileBytes(file, bytes);
    EXPECT_TRUE(LoadPicture(picture, file, world->Susie()));
    EXPECT_TRUE(picture.Empty());
}

// The label becomes the end of the test's name, so each one must be unique in this list and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpiloadShipped,
    testing::Values(
        ShippedCase{"Gif", "a.gif", [](const std::string& p) { WriteGif(p, GifFrame{}); }, kW, kH,
                    IndexedPixel, 0},
        ShippedCase{"GifInterlaced", "a.GIF",
                    [](const std::string& p) {
                        GifFrame f;
                        f.interlace = true;
                        WriteGif(p, f);
                    },
                    kW, kH, IndexedPixel, 0},
        ShippedCase{"GifFrameOnBackground", "framed.gif",
                    [](const std::string& p) { WriteGif(p, FramedGif()); }, 8, 6, FramedPixel, 0},
        ShippedCase{"TiffRgb", "a.tif", [](const std::string& p) { WriteTiff(p, TiffKind::Rgb); },
                    kW, kH, TestPixel, 0},
        ShippedCase{"TiffLzwFirstPage", "a.tiff",
                    [](const std::string& p) { WriteTiff(p, TiffKind::RgbLzwTwoPages); }, kW, kH,
                    TestPixel, 0},
        ShippedCase{"TiffPalette", "p.tif",
                    [](const std::string& p) { WriteTiff(p, TiffKind::Palette); }, kW, kH,
                    PalettePixel, 0},
        ShippedCase{"TiffGray", "g.tif", [](const std::string& p) { WriteTiff(p, TiffKind::Gray); },
                    kW, kH, GrayPixel, 0},
        ShippedCase{"TiffUnassociatedAlphaKeepsStoredColours", "ua.tif",
                    [](const std::string& p) { WriteTiff(p, TiffKind::RgbUnassociatedAlpha); }, kW,
                    kH, TestPixel, 0},
        ShippedCase{"WebpLossless", "a.webp", WriteWebp, kW, kH, TestPixel, 0},
        ShippedCase{"WebpAnimationFirstFrame", "anim.webp", WriteAnimatedWebp, kW, kH, TestPixel,
                    0},
        ShippedCase{"Png", "a.png", WritePng, kW, kH, TestPixel, 0},
        // Content decides, not the name: a PNG named .jpg is read by the PNG plug-in.
        ShippedCase{"PngNamedJpg", "png.jpg", WritePng, kW, kH, TestPixel, 0},
        ShippedCase{"Jpeg", "a.jpg", WriteJpeg, kW, kH, TestPixel, 8}),
    [](const testing::TestParamInfo<ShippedCase>& p) { return p.param.label; });

// Cut-short and damaged files of every format: each read succeeds or fails, never crashes (the
// sanitizer build checks the memory use of the plug-ins and of the host).
TEST(SpiloadShippedDamage, CutAndDamagedFilesAreReadOrRefused) {
    TempDir dir;
    test::WriteFileText(dir.File("susieplg.cnf"), ZORVIK_SHIPPED_SPI_DIR);
    const auto world = std::make_unique<TStartup>(dir.Path() + "/", dir.Path() + "/");
    world->FPluginsInProcess = test::TestHostOptions().inProcess;
    world->OpenReadingWorld();
    ASSERT_TRUE(world->FSusieReady);
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> files = {
        {"a.gif", [](const std::string& p) { WriteGif(p, FramedGif()); }},
        {"a.tif", [](const std::string& p) { WriteTiff(p, TiffKind::RgbLzwTwoPages); }},
        {"a.webp", WriteWebp},
        {"a.png", WritePng},
        {"a.jpg", WriteJpeg},
    };
    for (const auto& [name, write] : files) {
        SCOPED_TRACE(name);
        const std::string good = dir.File("good-" + name);
        write(good);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(good);
        std::vector<std::vector<uint8_t>> variants;
        // Starts with the empty file and stops short of the complete one, so each variant here
        // really lacks its end. A 10-byte file would give lengths 0, 3, 6 and 9.
        for (size_t cut = 0; cut < bytes.size(); cut += 3) {
            variants.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        }
        for (size_t at = 0; at < bytes.size(); at += 5) {
            std::vector<uint8_t> damaged = bytes;
            // The exclusive or with a nonzero value changes the byte whatever it was. The
            // neighbour becomes 0xFF to push lengths and sizes to extremes, except when the
            // damaged byte is the last one.
            damaged[at] ^= 0xA5;
            if (at + 1 < damaged.size()) damaged[at + 1] = 0xFF;
            variants.push_back(std::move(damaged));
        }
        const std::string file = dir.File(name);
        for (const auto& variant : variants) {
            test::WriteFileBytes(file, variant);
            Bitmap picture;
            // Both outcomes are accepted, but not a state in between: a success must give a
            // picture with a width and no more than kMaxPixels pixels, a failure must leave the
            // target empty. The product is formed in 64 bits, since a damaged header can claim
            // sides whose product overflows an int.
            if (!LoadPicture(picture, file, world->Susie())) {
                EXPECT_GT(picture.Width(), 0);
                EXPECT_LE(int64_t{picture.Width()} * picture.Height(), kMaxPixels);
            } else {
                EXPECT_TRUE(picture.Empty());
            }
        }
    }
}

// An uncommon but valid layout that lets a cut file keep its rows: the directory right after
// the header, then one uncompressed strip per row.
void WriteRowStripTiff(const std::string& path, int width, int height) {
    std::vector<uint8_t> b;
    // Low byte first, to match the II mark at the start of the file.
    auto u16 = [&](uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    };
    const uint32_t entries = 10;
    // Positions are worked out before anything is written, so the blocks below must be appended in
    // this same order. For 16 x 16 the directory ends at 8 + 2 + 120 + 4 = 134, the bit depths
    // start there, the strip offsets at 140, the strip lengths at 204 and the pixels at 268.
    const uint32_t ifdEnd = 8 + 2 + entries * 12 + 4;
    const uint32_t bitsAt = ifdEnd;
    const uint32_t offsetsAt = bitsAt + 6;
    const uint32_t countsAt = offsetsAt + 4 * static_cast<uint32_t>(height);
    const uint32_t dataAt = countsAt + 4 * static_cast<uint32_t>(height);
    const uint32_t rowBytes = 3 * static_cast<uint32_t>(width);
    b.insert(b.end(), {'I', 'I', 42, 0});
    u32(8);
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        // A single 16-bit value sits in the first two bytes of the four-byte field, followed by
        // padding. The other entries store the number as it is, which for the lists is their
        // position in the file. The strip lists are such positions only with at least two rows: a
        // list of one would have to be stored in the field itself.
        if (type == 3 && count == 1) {
            u16(static_cast<uint16_t>(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    // The format requires entries in ascending tag order, and their number must equal the count
    // written above.
    entry(256, 3, 1, static_cast<uint32_t>(width));
    entry(257, 3, 1, static_cast<uint32_t>(height));
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);  // no compression
    entry(262, 3, 1, 2);  // RGB
    entry(273, 4, static_cast<uint32_t>(height), offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, 1);  // one row per strip
    entry(279, 4, static_cast<uint32_t>(height), countsAt);
    entry(284, 3, 1, 1);  // contiguous
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    // One offset per row, so a reader can fetch each row on its own. At 16 pixels wide a row takes
    // 48 bytes, which puts the rows at 268, 316, 364 and so on.
    for (int y = 0; y < height; ++y) u32(dataAt + rowBytes * static_cast<uint32_t>(y));
    for (int y = 0; y < height; ++y) u32(rowBytes);
    const std::vector<uint8_t> rgb = TestRgb(width, height);
    b.insert(b.end(), rgb.begin(), rgb.end());
    test::WriteFileBytes(path, b);
}

// The top rows of the lossy picture: one colour, which lossy coding keeps within a few levels.
RGBQuad Flat(int, int) { return RGBQuad{50, 100, 200, 0}; }

// 128 x 128: 16 rows of Flat, then noise, so that the file is large enough to be cut inside its
// rows.
void WriteLossyWebp(const std::string& path) {
    const int w = 128;
    const int h = 128;
    std::vector<uint8_t> rgb;
    uint32_t noise = 12345;
    for (int i = 0; i < w * h; ++i) {
        // The flat part is 16 * 128 = 2048 pixels at the start of the data. It is 16 rows high
        // because lossy WebP codes blocks of 16 x 16, so the noise does not share a block with the
        // row that the test checks.
        if (i < w * 16) {
            rgb.insert(rgb.end(), {200, 100, 50});
        } else {
            for (int k = 0; k < 3; ++k) {
                // A fixed seed and wrapping unsigned arithmetic give the same picture on each run.
                // The top byte is used because the low bits of such a generator repeat after a
                // short period.
                noise = noise * 1103515245u + 12345u;
                rgb.push_back(static_cast<uint8_t>(noise >> 24));
            }
        }
    }
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(rgb.data(), w, h, w * 3, 90, &out);
    ASSERT_GT(size, 0u);
    test::WriteFileBytes(path, std::vector<uint8_t>(out, out + size));
    WebPFree(out);
}

// A file cut short inside its picture data gives the picture with the rows decoded before the
// cut (as a cut-short JPEG does), not a failure.
TEST(SpiloadShippedDamage, CutShortFilesGiveWhatWasDecoded) {
    TempDir dir;
    test::WriteFileText(dir.File("susieplg.cnf"), ZORVIK_SHIPPED_SPI_DIR);
    TStartup world(dir.Path() + "/", dir.Path() + "/");
    world.FPluginsInProcess = test::TestHostOptions().inProcess;
    world.OpenReadingWorld();
    ASSERT_TRUE(world.FSusieReady);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        int width, height;
        Expected pixel;
        int tolerance;
        size_t cutBytes;  // taken off the end, inside the picture data
    };
    // The cuts are chosen to fall inside the pixel data. The TIFF is 268 + 16 * 48 = 1036 bytes,
    // so taking off 200 leaves 568 bytes of pixels: 11 full rows and part of the twelfth.
    const Case cases[] = {
        {"a.gif",
         [](const std::string& p) {
             GifFrame f;
             f.screenW = f.width = 40;
             f.screenH = f.height = 40;
             WriteGif(p, f);
         },
         40, 40, IndexedPixel, 0, 60},
        {"a.tif", [](const std::string& p) { WriteRowStripTiff(p, 16, 16); }, 16, 16, TestPixel, 0,
         200},
        {"a.webp", WriteLossyWebp, 128, 128, Flat, 4, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        c.write(file);
        std::vector<uint8_t> bytes = test::ReadFileBytes(file);
        // Guards the premise of the test: at least half of the file must survive the cut. If an
        // encoder ever produced a much smaller file, the test stops here instead of cutting into
        // the headers.
        ASSERT_GT(bytes.size(), c.cutBytes * 2);
        bytes.resize(bytes.size() - c.cutBytes);
        test::WriteFileBytes(file, bytes);
        Bitmap picture;
        std::string reason;
        EXPECT_FALSE(LoadPicture(picture, file, world.Susie(), &reason)) << reason;
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        // The size check above does not stop the test, so a wrong size moves on to the next case
        // rather than reading pixels outside the picture.
        if (picture.Width() != c.width || picture.Height() != c.height) continue;
        // The first row was decoded before the cut.
        for (int x = 1; x < c.width; ++x) {
            const RGBQuad want = c.pixel(x, 0);
            const TColor got = picture.PixelColor(x, 0);
            EXPECT_NEAR(GetRValue(got), want.red, c.tolerance) << x;
            EXPECT_NEAR(GetGValue(got), want.green, c.tolerance) << x;
            EXPECT_NEAR(GetBValue(got), want.blue, c.tolerance) << x;
        }
    }
}

// ---- transparency, orientation and CMYK through the shipped plug-ins ----

// Reads file through the world as the sheet maker does: upright, in sRGB, over background (or,
// with shown false, as stored).
Bitmap ReadShown(TStartup& world, const std::string& file, TColor background, bool shown = true) {
    TSampling sampling;
    // The three switches go together: with shown false the picture comes back neither turned, nor
    // colour-converted, nor blended, which is how the tests see what the plug-in itself delivered.
    sampling.look.autoOrient = sampling.look.colorManage = sampling.look.blendAlpha = shown;
    sampling.look.background = background;
    TPictureRead read = ReadPicture(file, world.Susie(), sampling);
    // An EXPECT_ is used because an ASSERT_ cannot stand in a function that returns a value. After
    // a failure the caller still gets the picture, and its own size checks stop the test.
    EXPECT_FALSE(read.Failed()) << file << ": " << read.failure;
    return std::move(read.picture);
}

struct TShippedWorld {
    // Members are destroyed in reverse order, so the world, declared after the directory, goes
    // first, while its files still exist.
    TempDir dir;
    std::unique_ptr<TStartup> world;
    TShippedWorld() {
        test::WriteFileText(dir.File("susieplg.cnf"), std::string(ZORVIK_SHIPPED_SPI_DIR) + "\n");
        world = std::make_unique<TStartup>(dir.Path() + "/", dir.Path() + "/");
        world->FPluginsInProcess = test::TestHostOptions().inProcess;
        world->OpenReadingWorld();
    }
};

// An RGB(A) TIFF of kW x kH pixels of TestPixel; extra: EXTRASAMPLE_* of a fourth sample
// (-1: none), whose value is alphaOf(x, y); stored premultiplied when associated.
void WriteRgbTiff(const std::string& path, int extra,
                  const std::function<uint8_t(int, int)>& alphaOf,
                  int orientation = ORIENTATION_TOPLEFT) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const int samples = extra < 0 ? 3 : 4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    if (extra >= 0) {
        const uint16_t extras[1] = {static_cast<uint16_t>(extra)};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extras);
    }
    for (int y = 0; y < kH; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < kW; ++x) {
            const RGBQuad c = TestPixel(x, y);
            // alphaOf is called only when there is a fourth sample. Callers without one may
            // therefore pass an empty function, which would throw if called.
            const int a = extra < 0 ? 255 : alphaOf(x, y);
            const auto stored = [&](uint8_t v) {
                // Adding 127 before dividing rounds to the nearest level: 203 at alpha 128 is
                // (25984 + 127) / 255 = 102. At alpha 0 the stored colour becomes 0 and cannot be
                // recovered, which does not matter because the background then shows alone.
                return static_cast<uint8_t>(extra == EXTRASAMPLE_ASSOCALPHA ? (v * a + 127) / 255
                                                                            : v);
            };
            row.insert(row.end(), {stored(c.red), stored(c.green), stored(c.blue)});
            if (extra >= 0) row.push_back(static_cast<uint8_t>(a));
        }
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0), 1);
    }
    // Closing the file also writes the directory of the single page, so no separate call is
    // needed.
    TIFFClose(tif);
}

// (x + y) % 3 picks transparent, half and opaque pixels.
uint8_t ThreeAlphas(int x, int y) {
    // Along the first row this gives 0, 128, 255, 0 and so on, and each row starts one step later.
    static constexpr uint8_t kAlphas[3] = {0, 128, 255};
    return kAlphas[(x + y) % 3];
}

// colour at alpha over back, as the host mixes it (within a level).
RGBQuad Over(RGBQuad colour, int alpha, TColor back) {
    // Rounded mix of one channel: 200 at alpha 128 over 128 is (25600 + 16256 + 127) / 255 = 164.
    // Alpha 255 gives exactly the colour and alpha 0 exactly the background, so cases without
    // half-transparent pixels can ask for a tolerance of 0.
    const auto mix = [&](int c, int b) {
        return static_cast<uint8_t>((c * alpha + b * (255 - alpha) + 127) / 255);
    };
    return RGBQuad{mix(colour.blue, GetBValue(back)), mix(colour.green, GetGValue(back)),
                   mix(colour.red, GetRValue(back)), 0};
}

struct AlphaCase {
    const char* label;
    const char* fileName;
    std::function<void(const std::string&)> write;
    int width, height;
    // Takes the background as an argument, so the expectation follows the colour chosen in the
    // test.
    std::function<RGBQuad(int x, int y, TColor back)> shown;  // over the background
    int tolerance;
};

class SpiloadShippedAlpha : public testing::TestWithParam<AlphaCase> {};

// Transparent pixels show the sheet's background, half-transparent ones a mix, and the colours
// come back as stored when compositing is off.
TEST_P(SpiloadShippedAlpha, TransparencyShowsTheBackground) {
    const AlphaCase& c = GetParam();
    TShippedWorld w;
    const std::string file = w.dir.File(c.fileName);
    c.write(file);
    // Neither black nor white, so a picture blended over one of those instead of the requested
    // background does not match.
    const TColor olive = RGBColor(128, 128, 0);
    const Bitmap picture = ReadShown(*w.world, file, olive);
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const RGBQuad want = c.shown(x, y, olive);
            const TColor got = picture.PixelColor(x, y);
            EXPECT_NEAR(GetRValue(got), want.red, c.tolerance) << x << "," << y;
            EXPECT_NEAR(GetGValue(got), want.green, c.tolerance) << x << "," << y;
            EXPECT_NEAR(GetBValue(got), want.blue, c.tolerance) << x << "," << y;
        }
    }
}

// Unlike FramedPixel, the uncovered screen and the transparent diagonal show the sheet's
// background here, not the GIF's background entry. Over with alpha 0 returns the background
// unchanged, so the empty colour passed to it has no influence.
RGBQuad GifShown(int x, int y, TColor back) {
    const int fx = x - 2;
    const int fy = y - 1;
    const bool painted = fx >= 0 && fx < 4 && fy >= 0 && fy < 3 && fx != fy;
    return painted ? PaletteColor(TestIndex(fx, fy)) : Over({}, 0, back);
}

std::vector<uint8_t> RgbaSamples() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const RGBQuad c = TestPixel(x, y);
            rgba.insert(rgba.end(), {c.red, c.green, c.blue, ThreeAlphas(x, y)});
        }
    }
    return rgba;
}

RGBQuad ThreeAlphasShown(int x, int y, TColor back) {
    return Over(TestPixel(x, y), ThreeAlphas(x, y), back);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SpiloadShippedAlpha,
    testing::Values(
        AlphaCase{"GifTransparentIndexAndUncoveredScreen", "t.gif",
                  [](const std::string& p) { WriteGif(p, FramedGif()); }, 8, 6, GifShown, 0},
        AlphaCase{"WebpLosslessAlpha", "t.webp",
                  [](const std::string& p) {
                      const std::vector<uint8_t> rgba = RgbaSamples();
                      uint8_t* out = nullptr;
                      // With its default settings the encoder may change the colour under fully
                      // transparent pixels to save space. The comparison is not affected, since
                      // those pixels show the background.
                      const size_t size = WebPEncodeLosslessRGBA(rgba.data(), kW, kH, kW * 4, &out);
                      ASSERT_GT(size, 0u);
                      test::WriteFileBytes(p, std::vector<uint8_t>(out, out + size));
                      WebPFree(out);
                  },
                  kW, kH, ThreeAlphasShown, 1},
        AlphaCase{"PngAlpha", "t.png",
                  [](const std::string& p) {
                      // Colour type 6 is RGB with alpha, in the order that RgbaSamples produces.
                      test::WriteFileBytes(p, test::MakePng(kW, kH, 6, RgbaSamples()));
                  },
                  kW, kH, ThreeAlphasShown, 1},
        AlphaCase{"PngTransparentIndex", "i.png",
                  [](const std::string& p) {
                      std::vector<uint8_t> indexes;
                      // Index 1 is the transparent entry and index 2 an opaque one. The
                      // transparency list has two values, 255 and 0, for entries 0 and 1; PNG
                      // treats palette entries beyond the list as opaque.
                      for (int i = 0; i < kW * kH; ++i) indexes.push_back(i % 3 == 0 ? 1 : 2);
                      test::WriteFileBytes(
                          p, test::MakePng(kW, kH, 3, indexes, {0, 0, 0, 10, 20, 30, 200, 100, 50},
                                           {255, 0}));
                  },
                  kW, kH,
                  [](int x, int y, TColor back) {
                      // y * kW + x is the same pixel number that the writer counted with. Pixel
                      // (2, 1) is number 9, a multiple of three, and so shows the background.
                      return (y * kW + x) % 3 == 0 ? Over({}, 0, back) : RGBQuad{50, 100, 200, 0};
                  },
                  0},
        AlphaCase{
            "TiffUnassociatedAlpha", "u.tif",
            [](const std::string& p) { WriteRgbTiff(p, EXTRASAMPLE_UNASSALPHA, ThreeAlphas); }, kW,
            kH, ThreeAlphasShown, 1},
        // Stored premultiplied, shown without dark fringes: within the rounding of the stored
        // premultiplied levels.
        AlphaCase{
            "TiffAssociatedAlpha", "a.tif",
            [](const std::string& p) { WriteRgbTiff(p, EXTRASAMPLE_ASSOCALPHA, ThreeAlphas); }, kW,
            kH, ThreeAlphasShown, 2}),
    [](const testing::TestParamInfo<AlphaCase>& p) { return p.param.label; });

// A TIFF's orientation tag is applied once, by the host, like a JPEG's Exif orientation: the
// plug-in hands back the rows as stored.
TEST(SpiloadShippedTiff, TheOrientationTagIsAppliedOnce) {
    TShippedWorld w;
    // Built by hand as the reference, without a reader involved. Turning it with Upright gives the
    // wanted result for each tag value.
    Bitmap stored(kW, kH, 24);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const RGBQuad c = TestPixel(x, y);
            uint8_t* p = stored.ScanLine(y) + 3 * x;
            // A 24-bit row holds blue, green, red for each pixel.
            p[0] = c.blue, p[1] = c.green, p[2] = c.red;
        }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string file = w.dir.File("o" + std::to_string(orientation) + ".tif");
        WriteRgbTiff(file, -1, {}, orientation);
        // The same file is read twice. As stored, it must keep its 7 x 5 shape for each tag value;
        // upright, the values 5 to 8 swap the sides, giving 5 x 7. A plug-in that turned the rows
        // itself would fail the first read, and the host would then turn them a second time.
        const Bitmap asStored = ReadShown(*w.world, file, clWhite, false);
        const Bitmap upright = ReadShown(*w.world, file, clWhite);
        const Bitmap want = Upright(stored, orientation);
        ASSERT_EQ(asStored.Width(), kW);
        ASSERT_EQ(upright.Width(), want.Width());
        ASSERT_EQ(upright.Height(), want.Height());
        for (int y = 0; y < want.Height(); ++y)
            for (int x = 0; x < want.Width(); ++x)
                ASSERT_EQ(upright.PixelColor(x, y), want.PixelColor(x, y)) << x << "," << y;
        // This pixel changes its place under each of the turns and mirrorings 2 to 8, so one
        // comparison is enough. The middle column would not do, as a left-right mirroring leaves
        // it where it is.
        EXPECT_EQ(asStored.PixelColor(1, 0), stored.PixelColor(1, 0));
    }
}

// A CMYK TIFF (8 bits, contiguous or in planes): through its CMYK profile as lcms2 converts it,
// once (the host takes the RGB picture as it comes), else by the naive formula.
TEST(SpiloadShippedTiff, CmykIsConvertedThroughItsProfileOnce) {
    TShippedWorld w;
    // Cyan, magenta, yellow and black, where 255 is full ink. The whole picture has this one
    // colour, so a single pixel can stand for it later.
    const std::vector<uint8_t> ink{30, 200, 90, 40};
    const test::Bytes profile = test::CmykProfile();
    for (const bool planes : {false, true}) {
        for (const bool withProfile : {false, true}) {
            SCOPED_TRACE(std::string(planes ? "planes" : "contiguous") +
                         (withProfile ? ", profile" : ", naive"));
            const std::string file = w.dir.File("cmyk.tif");
            TIFF* tif = TIFFOpen(file.c_str(), "w");
            ASSERT_NE(tif, nullptr);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 3);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                         planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
            if (withProfile)
                TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()),
                             profile.data());
            // With separate planes the file holds all rows of one ink before the next, so the
            // sample loop is the outer one and a row has 4 bytes. Contiguous data needs one pass
            // with 16-byte rows.
            for (uint16_t sample = 0; sample < (planes ? 4 : 1); ++sample) {
                for (uint32_t y = 0; y < 3; ++y) {
                    std::vector<uint8_t> row;
                    for (int x = 0; x < 4; ++x) {
                        if (planes) {
                            row.push_back(ink[sample]);
                        } else {
                            row.insert(row.end(), ink.begin(), ink.end());
                        }
                    }
                    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, sample), 1);
                }
            }
            TIFFClose(tif);

            const Bitmap picture = ReadShown(*w.world, file, clWhite);
            ASSERT_EQ(picture.Width(), 4);
            std::array<int, 3> want{};
            if (withProfile) {
                want = test::LcmsToSrgb(profile, TYPE_CMYK_8, ink);
            } else {
                // The naive formula scales the light left by each ink by the light left by black.
                // Here k is 215, which gives red (215 * 225 + 127) / 255 = 190, green 46 and blue
                // 139.
                const int k = 255 - ink[3];
                for (int i = 0; i < 3; ++i) want[i] = (k * (255 - ink[i]) + 127) / 255;
            }
            const TColor got = picture.PixelColor(2, 1);
            // Two levels are allowed for rounding differences between the two conversions.
            EXPECT_NEAR(GetRValue(got), want[0], 2);
            EXPECT_NEAR(GetGValue(got), want[1], 2);
            EXPECT_NEAR(GetBValue(got), want[2], 2);
        }
    }
}

// A grey TIFF's grey profile is applied once, by the host (the plug-in hands back grey levels).
TEST(SpiloadShippedTiff, AGreyProfileIsAppliedOnce) {
    TShippedWorld w;
    const test::Bytes profile = test::GreyProfile();
    const std::string file = w.dir.File("grey.tif");
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
    // Dark, middle and light levels, so that the profile's curve is checked at several points.
    uint8_t row[4] = {30, 90, 128, 220};
    ASSERT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
    TIFFClose(tif);
    const Bitmap picture = ReadShown(*w.world, file, clWhite);
    ASSERT_EQ(picture.Width(), 4);
    for (int x = 0; x < 4; ++x) {
        const std::array<int, 3> want = test::LcmsToSrgb(profile, TYPE_GRAY_8, {row[x]});
        EXPECT_NEAR(GetRValue(picture.PixelColor(x, 0)), want[0], 1) << x;
        // Checks the test itself: if the profile left a level unchanged, a host that ignored it
        // would pass unnoticed.
        EXPECT_NE(want[0], row[x]) << "the profile must show";
    }
    // With colour management off, the third pixel must come back as its stored level of 128, which
    // shows that the plug-in did not apply the profile.
    EXPECT_EQ(ReadShown(*w.world, file, clWhite, false).PixelColor(2, 0), RGBColor(128, 128, 128));
}

}  // namespace
}  // namespace zorvik
