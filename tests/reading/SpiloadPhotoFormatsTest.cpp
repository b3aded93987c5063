// SPDX-License-Identifier: MIT
// The plug-ins for today's photo formats, read through the host as the sheet maker reads them:
// HEIF and AVIF (made here with libheif's encoders), JPEG XL (libjxl's encoder) and camera raw
// (DNG files of our own writer). Each must come back at its size, turned upright exactly once,
// with alpha over the background and colours converted once, and match the format library's
// own decoding; a damaged file fails its one picture with a reason.
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SpiTestMode.h"
#include "app/Startup.h"
#include "platform/Bitmap.h"
#include "platform/Orientation.h"
#include "platform/PictureTags.h"
#include "reading/LoadPicture.h"
#include "support/DngBytes.h"
#include "support/IccProfiles.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::Bytes;
using test::TempDir;

// ---- the test scene: four quadrants ----

struct Rgb {
    uint8_t r, g, b;
};
// Red, green / blue, white; in pictures with alpha the white quadrant is fully transparent.
constexpr std::array<Rgb, 4> kQuadrants{
    {{220, 30, 40}, {40, 200, 60}, {30, 50, 210}, {250, 250, 250}}};

int QuadrantOf(int x, int y, int width, int height) {
    return (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
}

// Interleaved 8-bit R, G, B (and A) rows of the scene.
Bytes SceneRgb(int width, int height, bool alpha) {
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int q = QuadrantOf(x, y, width, height);
            rgb.insert(rgb.end(), {kQuadrants[q].r, kQuadrants[q].g, kQuadrants[q].b});
            if (alpha) rgb.push_back(q == 3 ? 0 : 255);
        }
    }
    return rgb;
}

// The quadrant colours the upright picture shows for a scene stored in orientation: the 2 x 2
// picture of the quadrants turned by the platform's own routine.
std::array<TColor, 4> UprightQuadrants(int orientation) {
    Bitmap stored(2, 2, 24);
    for (int q = 0; q < 4; ++q) {
        uint8_t* p = stored.ScanLine(q / 2) + 3 * (q % 2);
        p[0] = kQuadrants[q].b;
        p[1] = kQuadrants[q].g;
        p[2] = kQuadrants[q].r;
    }
    const Bitmap upright = Upright(stored, orientation);
    return {upright.PixelColor(0, 0), upright.PixelColor(1, 0), upright.PixelColor(0, 1),
            upright.PixelColor(1, 1)};
}

// Each quadrant's centre in picture is near the colour want gives it.
void ExpectQuadrants(const Bitmap& picture, const std::array<TColor, 4>& want, int tolerance) {
    for (int q = 0; q < 4; ++q) {
        const int x = picture.Width() / 4 + (q % 2) * picture.Width() / 2;
        const int y = picture.Height() / 4 + (q / 2) * picture.Height() / 2;
        const TColor got = picture.PixelColor(x, y);
        EXPECT_NEAR(GetRValue(got), GetRValue(want[q]), tolerance) << "quadrant " << q;
        EXPECT_NEAR(GetGValue(got), GetGValue(want[q]), tolerance) << "quadrant " << q;
        EXPECT_NEAR(GetBValue(got), GetBValue(want[q]), tolerance) << "quadrant " << q;
    }
}

// Every pixel of picture within tolerance of the interleaved rows of the reference.
void ExpectPixels(const Bitmap& picture, const Bytes& reference, int channels, int tolerance) {
    ASSERT_EQ(reference.size(), static_cast<size_t>(picture.Width()) * picture.Height() *
                                    static_cast<size_t>(channels));
    int worst = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t* want =
                &reference[(static_cast<size_t>(y) * picture.Width() + x) * channels];
            const TColor got = picture.PixelColor(x, y);
            worst =
                std::max({worst, std::abs(GetRValue(got) - want[0]),
                          std::abs(GetGValue(got) - want[1]), std::abs(GetBValue(got) - want[2])});
        }
    }
    EXPECT_LE(worst, tolerance);
}

// The interleaved RGB rows converted from profile to sRGB as lcms2 does it, perceptual.
Bytes ToSrgb(const Bytes& rgb, const Bytes& profile) {
    cmsHPROFILE from =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    Bytes out(rgb.size());
    cmsDoTransform(t, rgb.data(), out.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    return out;
}

// ---- the shipped plug-ins through the host ----

class ShippedWorld {
public:
    ShippedWorld() {
        test::WriteFileText(dir_.File("susieplg.cnf"), std::string(ZORVIK_SHIPPED_SPI_DIR) + "\n");
        world_ = std::make_unique<TStartup>(dir_.Path() + "/", dir_.Path() + "/");
        world_->FPluginsInProcess = test::TestHostOptions().inProcess;
        world_->OpenReadingWorld();
    }
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        test::WriteFileBytes(File(name), bytes);
        return File(name);
    }
    // Reads the file as the sheet maker does, every showing step on, over background.
    Bitmap Read(const std::string& file, TColor background = clWhite,
                std::string* reason = nullptr) const {
        TSampling sampling;
        sampling.look.autoOrient = sampling.look.colorManage = sampling.look.blendAlpha = true;
        sampling.look.background = background;
        TPictureRead read = ReadPicture(file, world_->Susie(), sampling);
        if (reason != nullptr) {
            *reason = read.failure;
        } else {
            EXPECT_FALSE(read.Failed()) << file << ": " << read.failure;
        }
        return std::move(read.picture);
    }
    TStartup& World() { return *world_; }

private:
    TempDir dir_;
    std::unique_ptr<TStartup> world_;
};

// The truncated, zero-byte and bit-flipped copies of a good file each fail their picture with a
// reason (or, for a flip the format shrugs off, read as a sound picture); none ends the run.
void ExpectDamageFailsOnePicture(ShippedWorld& world, const std::string& name, const Bytes& good) {
    struct Variant {
        const char* what;
        Bytes bytes;
        bool mustFail;
    };
    std::vector<Variant> variants;
    variants.push_back({"zero bytes", {}, true});
    variants.push_back({"header only", Bytes(good.begin(), good.begin() + 24), true});
    variants.push_back({"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2), false});
    for (size_t at = 16; at < good.size(); at += good.size() / 7 + 1) {
        Bytes flipped = good;
        flipped[at] ^= 0x5A;
        variants.push_back({"bit-flipped", std::move(flipped), false});
    }
    for (const Variant& v : variants) {
        SCOPED_TRACE(std::string(name) + ": " + v.what);
        const std::string file = world.Write(name, v.bytes);
        std::string reason;
        const Bitmap picture = world.Read(file, clWhite, &reason);
        if (picture.Empty()) {
            EXPECT_FALSE(reason.empty());
        } else {
            EXPECT_FALSE(v.mustFail);
            EXPECT_LE(int64_t{picture.Width()} * picture.Height(), kMaxPixels);
        }
    }
    // The run goes on: the good file still reads after every failure.
    const std::string file = world.Write(name, good);
    EXPECT_FALSE(world.Read(file).Empty());
}

TEST(SpiloadPhotoFormats, TheWorldOffersTheNewMasks) {
    ShippedWorld world;
    ASSERT_TRUE(world.World().FSusieReady);
    const std::string masks = world.World().FMasks.at(0);
    for (const char* mask : {"*.heic;*.heif;*.hif;", "*.avif;", "*.jxl;",
                             "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw;"})
        EXPECT_NE(masks.find(mask), std::string::npos) << mask << " in " << masks;
}

// ---- HEIF and AVIF ----

struct HeifFixture {
    heif_compression_format format = heif_compression_HEVC;
    int width = 48;
    int height = 32;
    bool alpha = false;
    int bitDepth = 8;
    int orientation = 1;  // how the stored picture is shown: irot/imir boxes
    Bytes icc;
    Bytes exif;  // an Exif block added to the file
    // A thumbnail fitted into a box of this side (none when 0), made from the scene at
    // thumbnailSource's size (the primary image's when 0 x 0).
    int thumbnailBox = 0;
    std::array<int, 2> thumbnailSource{0, 0};
};

struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};

heif_image* SceneHeifImage(const HeifFixture& f, int width, int height);

Bytes EncodeHeif(const HeifFixture& f, const std::string& path) {
    const std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    heif_encoder* encoder = nullptr;
    EXPECT_EQ(heif_context_get_encoder_for_format(context.get(), f.format, &encoder).code,
              heif_error_Ok);
    if (encoder == nullptr) return {};
    heif_encoder_set_lossy_quality(encoder, 95);
    // 4:2:0, the chroma of cameras and phones (and the one the AV1 encoder takes at any depth).
    heif_encoder_set_parameter_string(encoder, "chroma", "420");
    // The large pictures of the thumbnail cases encode quickly enough this way.
    if (f.thumbnailBox > 0) heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
    heif_image* image = SceneHeifImage(f, f.width, f.height);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(f.orientation);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context.get(), image, encoder, options, &handle).code,
              heif_error_Ok);
    if (handle != nullptr && !f.exif.empty())
        heif_context_add_exif_metadata(context.get(), handle, f.exif.data(),
                                       static_cast<int>(f.exif.size()));
    if (handle != nullptr && f.thumbnailBox > 0) {
        const bool ownScene = f.thumbnailSource[0] > 0;
        heif_image* source =
            ownScene ? SceneHeifImage(f, f.thumbnailSource[0], f.thumbnailSource[1]) : image;
        heif_image_handle* thumbnail = nullptr;
        EXPECT_EQ(heif_context_encode_thumbnail(context.get(), source, handle, encoder, options,
                                                f.thumbnailBox, &thumbnail)
                      .code,
                  heif_error_Ok);
        EXPECT_NE(thumbnail, nullptr);
        heif_image_handle_release(thumbnail);
        if (ownScene) heif_image_release(source);
    }
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    EXPECT_EQ(heif_context_write_to_file(context.get(), path.c_str()).code, heif_error_Ok);
    return test::ReadFileBytes(path);
}

// The scene as a libheif image of width x height in the fixture's depth, alpha and colours.
heif_image* SceneHeifImage(const HeifFixture& f, int width, int height) {
    const bool deep = f.bitDepth > 8;
    const heif_chroma chroma =
        deep ? (f.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (f.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, chroma, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, f.bitDepth);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const Bytes scene = SceneRgb(width, height, f.alpha);
    const int channels = f.alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * channels; ++x) {
            const uint8_t v = scene[static_cast<size_t>(y * width * channels + x)];
            if (deep) {
                const int max = (1 << f.bitDepth) - 1;
                const auto deepValue = static_cast<uint16_t>((v * max + 127) / 255);
                plane[y * stride + 2 * x] = static_cast<uint8_t>(deepValue);
                plane[y * stride + 2 * x + 1] = static_cast<uint8_t>(deepValue >> 8);
            } else {
                plane[y * stride + x] = v;
            }
        }
    }
    if (!f.icc.empty()) {
        heif_image_set_raw_color_profile(image, "prof", f.icc.data(), f.icc.size());
    } else {
        // sRGB coded as YCbCr (BT.601 matrix), as cameras write it.
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(nclx, 1);
        heif_nclx_color_profile_set_transfer_characteristics(nclx, 13);
        heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    return image;
}

// libheif's own decoding of the primary image: interleaved 8-bit RGB (or RGBA) rows.
Bytes LibheifDecode(const std::string& path, bool alpha, int& width, int& height,
                    int* lumaBits = nullptr) {
    const std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    heif_context_read_from_file(context.get(), path.c_str(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context.get(), &handle);
    if (lumaBits != nullptr) *lumaBits = heif_image_handle_get_luma_bits_per_pixel(handle);
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    heif_decode_image(handle, &image, heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
    heif_decoding_options_free(options);
    width = heif_image_get_primary_width(image);
    height = heif_image_get_primary_height(image);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = plane + y * stride + x * channels;
            rgb.insert(rgb.end(), {p[0], p[1], p[2]});
        }
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    return rgb;
}

struct HeifCase {
    const char* label;
    const char* fileName;
    HeifFixture fixture;
};

class SpiloadHeif : public testing::TestWithParam<HeifCase> {};

TEST_P(SpiloadHeif, ReadsUprightAndAsLibheifDecodes) {
    const HeifCase& c = GetParam();
    ShippedWorld world;
    const std::string file = world.File(c.fileName);
    const Bytes bytes = EncodeHeif(c.fixture, file);
    ASSERT_FALSE(bytes.empty());

    const Bitmap picture = world.Read(file);
    const bool turned = c.fixture.orientation >= 5;
    ASSERT_EQ(picture.Width(), turned ? c.fixture.height : c.fixture.width);
    ASSERT_EQ(picture.Height(), turned ? c.fixture.width : c.fixture.height);
    ExpectQuadrants(picture, UprightQuadrants(c.fixture.orientation), 12);

    // The pixels libheif gives, within a level of rounding (the plug-in adds no step of its own
    // for these sRGB pictures).
    int width = 0;
    int height = 0;
    int lumaBits = 0;
    const Bytes reference = LibheifDecode(file, false, width, height, &lumaBits);
    EXPECT_EQ(lumaBits, c.fixture.bitDepth);
    ASSERT_EQ(width, picture.Width());
    ASSERT_EQ(height, picture.Height());
    ExpectPixels(picture, reference, 3, 1);

    // The tag reader reports no orientation of its own: libheif's transformations were the
    // only turn, whatever Exif block the file carries.
    EXPECT_EQ(ReadPictureTagsFromFile(file).orientation, 1);
    EXPECT_TRUE(ReadPictureTagsFromFile(file).iccProfile.empty());
}

HeifFixture Heic() { return HeifFixture{}; }
HeifFixture Turned(HeifFixture f, int orientation) {
    f.orientation = orientation;
    return f;
}
HeifFixture WithExif(HeifFixture f, int orientation) {
    f.exif = test::ExifBlock(orientation);
    return f;
}
HeifFixture Avif() {
    HeifFixture f;
    f.format = heif_compression_AV1;
    return f;
}
HeifFixture Deep(HeifFixture f, int bitDepth) {
    f.bitDepth = bitDepth;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpiloadHeif,
    testing::Values(HeifCase{"Heic", "a.heic", Heic()},
                    HeifCase{"HeicUpperCaseName", "B.HEIC", Heic()},
                    HeifCase{"HeicRotatedByIrot", "r.heic", Turned(Heic(), 6)},
                    HeifCase{"HeicMirroredAndRotated", "m.heif", Turned(Heic(), 5)},
                    HeifCase{"HeicRotatedWithExifOrientationToo", "e.heic",
                             WithExif(Turned(Heic(), 8), 8)},
                    HeifCase{"HeicExifOrientationAloneIsNotApplied", "x.hif", WithExif(Heic(), 6)},
                    HeifCase{"Avif", "a.avif", Avif()},
                    HeifCase{"Avif12BitRotated", "twelve.avif", Turned(Deep(Avif(), 12), 3)},
                    HeifCase{"Heic10Bit", "ten.heic", Deep(Heic(), 10)},
                    HeifCase{"Heic12Bit", "twelve.heic", Deep(Heic(), 12)}),
    [](const testing::TestParamInfo<HeifCase>& p) { return p.param.label; });

TEST(SpiloadHeifAlpha, TransparentAreasShowTheBackground) {
    for (const auto format : {heif_compression_HEVC, heif_compression_AV1}) {
        SCOPED_TRACE(format == heif_compression_AV1 ? "AVIF" : "HEIC");
        ShippedWorld world;
        HeifFixture f;
        f.format = format;
        f.alpha = true;
        const std::string file = world.File(format == heif_compression_AV1 ? "a.avif" : "a.heic");
        ASSERT_FALSE(EncodeHeif(f, file).empty());
        const TColor background = RGBColor(10, 120, 240);
        const Bitmap picture = world.Read(file, background);
        ASSERT_EQ(picture.Width(), 48);
        std::array<TColor, 4> want = UprightQuadrants(1);
        want[3] = background;
        ExpectQuadrants(picture, want, 12);
    }
}

TEST(SpiloadHeifColour, AnIccProfileIsConvertedOnce) {
    ShippedWorld world;
    HeifFixture f;
    f.icc = test::AdobeRgbProfile();
    const std::string file = world.File("wide.heic");
    ASSERT_FALSE(EncodeHeif(f, file).empty());
    int width = 0;
    int height = 0;
    const Bytes stored = LibheifDecode(file, false, width, height);
    const Bitmap picture = world.Read(file);
    // The stored colours converted from the profile, as lcms2 converts them: a tolerance of
    // the encoding, and the converted green is far from the stored one.
    ExpectPixels(picture, ToSrgb(stored, f.icc), 3, 2);
    const TColor green = picture.PixelColor(36, 8);
    EXPECT_GT(std::abs(GetRValue(green) - kQuadrants[1].r), 30);
}

TEST(SpiloadHeifDamage, DamagedFilesFailTheirPicture) {
    ShippedWorld world;
    for (const auto& [name, fixture] : {std::pair{"d.heic", Heic()}, std::pair{"d.avif", Avif()}}) {
        const Bytes good = EncodeHeif(fixture, world.File(name));
        ASSERT_FALSE(good.empty());
        ExpectDamageFailsOnePicture(world, name, good);
    }
}

// A thumbnail large enough for any cell (twice 800 x 600 on either side), of the primary
// image's shape, is read in its place; any other thumbnail is not.
struct HeifThumbnailCase {
    const char* label;
    int orientation;
    int thumbnailBox;
    std::array<int, 2> thumbnailSource;
    std::array<int, 2> wantSize;  // upright
};

class SpiloadHeifThumbnail : public testing::TestWithParam<HeifThumbnailCase> {};

TEST_P(SpiloadHeifThumbnail, ReadsTheThumbnailOnlyWhenItStandsIn) {
    const HeifThumbnailCase& c = GetParam();
    ShippedWorld world;
    HeifFixture f;
    f.width = 2000;
    f.height = 1400;
    f.orientation = c.orientation;
    f.thumbnailBox = c.thumbnailBox;
    f.thumbnailSource = c.thumbnailSource;
    const std::string file = world.File("thumb.heic");
    ASSERT_FALSE(EncodeHeif(f, file).empty());

    const Bitmap picture = world.Read(file);
    EXPECT_EQ(picture.Width(), c.wantSize[0]);
    EXPECT_EQ(picture.Height(), c.wantSize[1]);
    // Whichever image was read, it shows the scene upright (a thumbnail is turned by its own
    // transformations, as the primary image by its).
    ExpectQuadrants(picture, UprightQuadrants(c.orientation), 12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpiloadHeifThumbnail,
    testing::Values(HeifThumbnailCase{"LargeEnoughIsRead", 1, 1700, {0, 0}, {1700, 1190}},
                    HeifThumbnailCase{"RotatedByIrotIsReadUpright", 6, 1700, {0, 0}, {1190, 1700}},
                    HeifThumbnailCase{"TooSmallIsNot", 1, 1000, {0, 0}, {2000, 1400}},
                    HeifThumbnailCase{"OfAnotherShapeIsNot", 1, 1700, {1800, 1000}, {2000, 1400}}),
    [](const testing::TestParamInfo<HeifThumbnailCase>& p) { return p.param.label; });

// ---- JPEG XL ----

struct JxlFixture {
    int width = 48;
    int height = 32;
    bool alpha = false;
    bool grey = false;
    bool lossless = true;
    bool sixteenBits = false;
    int orientation = 1;
    Bytes icc;
};

Bytes JxlSamples(const JxlFixture& f) {
    const Bytes scene = SceneRgb(f.width, f.height, f.alpha);
    const int in = f.alpha ? 4 : 3;
    Bytes samples;
    for (size_t i = 0; i < scene.size(); i += in) {
        std::vector<uint8_t> pixel;
        if (f.grey) {
            pixel.push_back(scene[i + 1]);
        } else {
            pixel.assign(scene.begin() + static_cast<long>(i),
                         scene.begin() + static_cast<long>(i) + 3);
        }
        if (f.alpha) pixel.push_back(scene[i + 3]);
        for (uint8_t v : pixel) {
            if (f.sixteenBits) {
                // 16-bit samples a little off the 8-bit levels: they must round back to them.
                const auto deep = static_cast<uint16_t>(v * 257 + (v < 255 ? 60 : 0));
                samples.insert(samples.end(),
                               {static_cast<uint8_t>(deep), static_cast<uint8_t>(deep >> 8)});
            } else {
                samples.push_back(v);
            }
        }
    }
    return samples;
}

Bytes EncodeJxl(const JxlFixture& f) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(f.width);
    info.ysize = static_cast<uint32_t>(f.height);
    info.bits_per_sample = f.sixteenBits ? 16 : 8;
    info.num_color_channels = f.grey ? 1 : 3;
    info.alpha_bits = f.alpha ? info.bits_per_sample : 0;
    info.num_extra_channels = f.alpha ? 1 : 0;
    info.orientation = static_cast<JxlOrientation>(f.orientation);
    info.uses_original_profile = f.lossless ? JXL_TRUE : JXL_FALSE;
    EXPECT_EQ(JxlEncoderSetBasicInfo(encoder, &info), JXL_ENC_SUCCESS);
    if (f.icc.empty()) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, f.grey ? JXL_TRUE : JXL_FALSE);
        EXPECT_EQ(JxlEncoderSetColorEncoding(encoder, &srgb), JXL_ENC_SUCCESS);
    } else {
        EXPECT_EQ(JxlEncoderSetICCProfile(encoder, f.icc.data(), f.icc.size()), JXL_ENC_SUCCESS);
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (f.lossless) {
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    } else {
        JxlEncoderSetFrameDistance(settings, 0.5f);
    }
    const Bytes samples = JxlSamples(f);
    const JxlPixelFormat format{static_cast<uint32_t>((f.grey ? 1 : 3) + (f.alpha ? 1 : 0)),
                                f.sixteenBits ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN,
                                0};
    EXPECT_EQ(JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()),
              JXL_ENC_SUCCESS);
    JxlEncoderCloseInput(encoder);
    Bytes out(4096);
    uint8_t* next = out.data();
    size_t avail = out.size();
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while ((status = JxlEncoderProcessOutput(encoder, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
        const size_t used = static_cast<size_t>(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        avail = out.size() - used;
    }
    EXPECT_EQ(status, JXL_ENC_SUCCESS);
    out.resize(static_cast<size_t>(next - out.data()));
    JxlEncoderDestroy(encoder);
    return out;
}

struct JxlCase {
    const char* label;
    JxlFixture fixture;
    int tolerance;  // against the scene's colours
};

class SpiloadJxl : public testing::TestWithParam<JxlCase> {};

TEST_P(SpiloadJxl, ReadsUprightWithTheStoredColours) {
    const JxlCase& c = GetParam();
    ShippedWorld world;
    const std::string file = world.Write("a.jxl", EncodeJxl(c.fixture));
    const TColor background = RGBColor(10, 120, 240);
    const Bitmap picture = world.Read(file, background);
    const bool turned = c.fixture.orientation >= 5;
    ASSERT_EQ(picture.Width(), turned ? c.fixture.height : c.fixture.width);
    ASSERT_EQ(picture.Height(), turned ? c.fixture.width : c.fixture.height);

    // The upright scene: lossless pictures exactly, in every pixel.
    Bitmap stored(c.fixture.width, c.fixture.height, 24);
    const Bytes scene = SceneRgb(c.fixture.width, c.fixture.height, c.fixture.alpha);
    const int in = c.fixture.alpha ? 4 : 3;
    for (int y = 0; y < stored.Height(); ++y) {
        for (int x = 0; x < stored.Width(); ++x) {
            const uint8_t* s = &scene[static_cast<size_t>(y * stored.Width() + x) * in];
            uint8_t* d = stored.ScanLine(y) + 3 * x;
            if (c.fixture.alpha && s[3] == 0) {
                d[0] = static_cast<uint8_t>(GetBValue(background));
                d[1] = static_cast<uint8_t>(GetGValue(background));
                d[2] = static_cast<uint8_t>(GetRValue(background));
            } else if (c.fixture.grey) {
                d[0] = d[1] = d[2] = s[1];
            } else {
                d[0] = s[2], d[1] = s[1], d[2] = s[0];
            }
        }
    }
    const Bitmap upright = Upright(stored, c.fixture.orientation);
    Bytes want;
    for (int y = 0; y < upright.Height(); ++y) {
        for (int x = 0; x < upright.Width(); ++x) {
            const TColor v = upright.PixelColor(x, y);
            want.insert(want.end(),
                        {static_cast<uint8_t>(GetRValue(v)), static_cast<uint8_t>(GetGValue(v)),
                         static_cast<uint8_t>(GetBValue(v))});
        }
    }
    if (c.fixture.lossless) {
        ExpectPixels(picture, want, 3, c.tolerance);
    } else {
        ExpectQuadrants(picture, UprightQuadrants(c.fixture.orientation), c.tolerance);
    }
    // Turned once: the tag reader has no orientation for a JPEG XL file.
    EXPECT_EQ(ReadPictureTagsFromFile(file).orientation, 1);
}

JxlFixture Jxl() { return JxlFixture{}; }
JxlFixture JxlWith(std::function<void(JxlFixture&)> change) {
    JxlFixture f;
    change(f);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpiloadJxl,
    testing::Values(JxlCase{"Lossless", Jxl(), 0},
                    JxlCase{"LossyXyb", JxlWith([](JxlFixture& f) { f.lossless = false; }), 12},
                    JxlCase{"Alpha", JxlWith([](JxlFixture& f) { f.alpha = true; }), 0},
                    JxlCase{"Grey", JxlWith([](JxlFixture& f) { f.grey = true; }), 0},
                    JxlCase{"GreyWithAlpha",
                            JxlWith([](JxlFixture& f) { f.grey = f.alpha = true; }), 0},
                    JxlCase{"SixteenBits", JxlWith([](JxlFixture& f) { f.sixteenBits = true; }), 0},
                    JxlCase{"Rotated", JxlWith([](JxlFixture& f) { f.orientation = 6; }), 0},
                    JxlCase{"Transposed", JxlWith([](JxlFixture& f) { f.orientation = 5; }), 0},
                    JxlCase{"UpsideDownWithAlpha", JxlWith([](JxlFixture& f) {
                                f.orientation = 3;
                                f.alpha = true;
                            }),
                            0}),
    [](const testing::TestParamInfo<JxlCase>& p) { return p.param.label; });

TEST(SpiloadJxlColour, AnIccProfileIsConvertedOnce) {
    ShippedWorld world;
    JxlFixture f;
    f.icc = test::AdobeRgbProfile();
    const std::string file = world.Write("wide.jxl", EncodeJxl(f));
    const Bitmap picture = world.Read(file);
    ExpectPixels(picture, ToSrgb(SceneRgb(f.width, f.height, false), f.icc), 3, 1);
}

TEST(SpiloadJxlDamage, DamagedFilesFailTheirPicture) {
    ShippedWorld world;
    JxlFixture f;
    f.lossless = false;
    ExpectDamageFailsOnePicture(world, "d.jxl", EncodeJxl(f));
}

// ---- camera raw ----

void Scene(int x, int y, double rgb[3], int width, int height) {
    const Rgb c = kQuadrants[static_cast<size_t>(QuadrantOf(x, y, width, height))];
    // Linear light of the quadrant colours, a little below white so nothing clips.
    rgb[0] = 0.8 * std::pow(c.r / 255.0, 2.2);
    rgb[1] = 0.8 * std::pow(c.g / 255.0, 2.2);
    rgb[2] = 0.8 * std::pow(c.b / 255.0, 2.2);
}

test::DngFixture Dng(int orientation = 1) {
    test::DngFixture f;
    f.orientation = orientation;
    f.scene = [w = f.width, h = f.height](int x, int y, double rgb[3]) { Scene(x, y, rgb, w, h); };
    return f;
}

// libraw's own development of the file at half size, as the plug-in asks for it.
Bytes LibrawDevelop(const Bytes& dng, int& width, int& height) {
    const auto raw = std::make_unique<LibRaw>();
    auto& params = raw->imgdata.params;
    params.half_size = 1;
    params.use_camera_wb = 1;
    params.output_color = 1;
    params.output_bps = 8;
    params.gamm[0] = 1 / 2.4;
    params.gamm[1] = 12.92;
    EXPECT_EQ(raw->open_buffer(const_cast<uint8_t*>(dng.data()), dng.size()), LIBRAW_SUCCESS);
    EXPECT_EQ(raw->unpack(), LIBRAW_SUCCESS);
    EXPECT_EQ(raw->dcraw_process(), LIBRAW_SUCCESS);
    int code = 0;
    libraw_processed_image_t* image = raw->dcraw_make_mem_image(&code);
    if (image == nullptr) return {};
    width = image->width;
    height = image->height;
    Bytes rgb(image->data, image->data + size_t{image->width} * image->height * 3);
    LibRaw::dcraw_clear_mem(image);
    return rgb;
}

// The dominant channel of each quadrant's centre: the developed colours are not the scene's to
// the level (the raw is auto-brightened), but each quadrant keeps its hue.
void ExpectQuadrantHues(const Bitmap& picture, int orientation) {
    const std::array<TColor, 4> want = UprightQuadrants(orientation);
    for (int q = 0; q < 4; ++q) {
        const int x = picture.Width() / 4 + (q % 2) * picture.Width() / 2;
        const int y = picture.Height() / 4 + (q / 2) * picture.Height() / 2;
        const TColor got = picture.PixelColor(x, y);
        const auto dominant = [](TColor c) {
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (std::min({r, g, b}) > 180) return 3;  // white
            return r > g && r > b ? 0 : (g > b ? 1 : 2);
        };
        EXPECT_EQ(dominant(got), dominant(want[q]))
            << "quadrant " << q << ": " << GetRValue(got) << "," << GetGValue(got) << ","
            << GetBValue(got);
    }
}

class SpiloadRaw : public testing::TestWithParam<int> {};

TEST_P(SpiloadRaw, DevelopsAtHalfSizeUprightAsLibrawDoes) {
    const int orientation = GetParam();
    ShippedWorld world;
    const Bytes dng = test::MakeDng(Dng(orientation));
    const std::string file = world.Write("a.dng", dng);
    const Bitmap picture = world.Read(file);
    const bool turned = orientation >= 5;
    ASSERT_EQ(picture.Width(), turned ? 24 : 32);
    ASSERT_EQ(picture.Height(), turned ? 32 : 24);
    ExpectQuadrantHues(picture, orientation);

    int width = 0;
    int height = 0;
    const Bytes reference = LibrawDevelop(dng, width, height);
    ASSERT_EQ(width, picture.Width());
    ASSERT_EQ(height, picture.Height());
    ExpectPixels(picture, reference, 3, 0);

    // Turned once: the tag reader leaves raw files alone, though this one is a TIFF inside...
    EXPECT_EQ(ReadPictureTagsFromFile(file).orientation, 1);
    // ...whose orientation it reads when the same bytes are named as a TIFF picture.
    EXPECT_EQ(ReadPictureTagsFromFile(world.Write("a.tif", dng)).orientation, orientation);
}

INSTANTIATE_TEST_SUITE_P(Orientations, SpiloadRaw, testing::Values(1, 3, 6, 8),
                         [](const testing::TestParamInfo<int>& p) {
                             return "Orientation" + std::to_string(p.param);
                         });

// A JPEG preview of width x height in one colour, far from the raw's quadrants.
Bytes PreviewJpeg(int width, int height) {
    test::JpegFixture f;
    f.width = width;
    f.height = height;
    f.quality = 90;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The left half magenta, the right half cyan: the turn shows.
            if (x < width / 2) {
                f.samples.insert(f.samples.end(), {200, 40, 200});
            } else {
                f.samples.insert(f.samples.end(), {40, 200, 200});
            }
        }
    }
    return test::EncodeJpeg(f);
}

TEST(SpiloadRawPreview, ALargeEnoughPreviewIsUsedTurnedUpright) {
    ShippedWorld world;
    test::DngFixture f = Dng(6);
    f.previewJpeg = PreviewJpeg(1600, 1200);
    f.previewWidth = 1600;
    f.previewHeight = 1200;
    const Bitmap picture = world.Read(world.Write("p.dng", test::MakeDng(f)));
    ASSERT_EQ(picture.Width(), 1200);
    ASSERT_EQ(picture.Height(), 1600);
    // Turned a quarter clockwise: the stored left half (magenta) is now the top.
    const TColor top = picture.PixelColor(600, 200);
    const TColor bottom = picture.PixelColor(600, 1400);
    EXPECT_NEAR(GetRValue(top), 200, 8);
    EXPECT_NEAR(GetGValue(top), 40, 8);
    EXPECT_NEAR(GetRValue(bottom), 40, 8);
    EXPECT_NEAR(GetGValue(bottom), 200, 8);
}

TEST(SpiloadRawPreview, ASmallOrMisshapenPreviewIsNotUsed) {
    ShippedWorld world;
    for (const auto& [width, height] : {std::pair{160, 120}, std::pair{1600, 900}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        test::DngFixture f = Dng();
        f.previewJpeg = PreviewJpeg(width, height);
        f.previewWidth = width;
        f.previewHeight = height;
        const Bitmap picture = world.Read(world.Write("s.dng", test::MakeDng(f)));
        ASSERT_EQ(picture.Width(), 32);
        ASSERT_EQ(picture.Height(), 24);
        ExpectQuadrantHues(picture, 1);
    }
}

TEST(SpiloadRawNames, ATiffNamedAsTiffIsNotTakenForARaw) {
    // The DNG's bytes under a TIFF name go to the TIFF plug-in, which reads IFD0: the 64 x 48
    // mosaic is no picture it reads, so this fails there with a reason; under a raw name it
    // reads.
    ShippedWorld world;
    const Bytes dng = test::MakeDng(Dng());
    EXPECT_EQ(world.Read(world.Write("a.DNG", dng)).Width(), 32);
    std::string reason;
    const Bitmap asTiff = world.Read(world.Write("b.tif", dng), clWhite, &reason);
    EXPECT_NE(asTiff.Width(), 32);
}

TEST(SpiloadRawDamage, DamagedFilesFailTheirPicture) {
    ShippedWorld world;
    ExpectDamageFailsOnePicture(world, "d.dng", test::MakeDng(Dng()));
}

}  // namespace
}  // namespace zorvik
