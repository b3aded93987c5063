// SPDX-License-Identifier: MIT
// Pictures shown as their files ask: the Exif orientation and ICC profile found in JPEG and PNG
// files, photos turned upright (whole and sampled reads alike), colour profiles applied and alpha
// channels composited over a background, each step off giving the stored pixels.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Orientation.h"
#include "platform/PictureTags.h"
#include "platform/RowSampler.h"
#include "reading/LoadPicture.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::Bytes;
using test::EncodeJpeg;
using test::ExifBlock;
using test::ExifSegment;
using test::IccpChunk;
using test::MakePng;
using test::PngChunk;
using test::TempDir;
using test::WithIccSegments;
using test::WithPngChunks;
using test::WithSegment;
using test::WriteFileBytes;

Bytes SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

Bytes AdobeRgbProfile() {
    cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.19921875);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Bytes bytes = SaveProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

// A CMYK profile whose A-to-B table takes a simple ink model (light = (1 - ink) * (1 - black))
// in sRGB to Lab, with cyan and black at half strength: far enough from the naive model that a
// picture shows whether it was used.
Bytes CmykProfile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> int {
            const double k = 1.0 - 0.5 * in[3] / 65535.0;
            const double rgb[3] = {(1.0 - 0.5 * in[0] / 65535.0) * k, (1.0 - in[1] / 65535.0) * k,
                                   (1.0 - in[2] / 65535.0) * k};
            cmsCIELab value;
            cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &value, 1);
            cmsFloat2LabEncoded(out, &value);
            return 1;
        },
        toLab, 0);
    // A table alone cannot be stored: it goes between (identity) curves.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigAToB1Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return SaveProfile(profile);
}

// What lcms2 makes of one pixel through the profile (in: inFormat samples), as r, g, b.
std::array<int, 3> LcmsToSrgb(const Bytes& profile, cmsUInt32Number inFormat,
                              const std::vector<uint8_t>& pixel) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), profile.size());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, inFormat, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    uint8_t rgb[3] = {};
    cmsDoTransform(t, pixel.data(), rgb, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    return {rgb[0], rgb[1], rgb[2]};
}

std::array<int, 3> Rgb(const Bitmap& bmp, int x, int y) {
    const TColor c = bmp.PixelColor(x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

void ExpectNear(std::array<int, 3> actual, std::array<int, 3> expected, int tolerance,
                const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
    return true;
}

TPictureLook AllOn(TColor background = clWhite) {
    TPictureLook look;
    look.autoOrient = look.colorManage = look.blendAlpha = true;
    look.background = background;
    return look;
}

// Reads fileName whole, or sampled to the size drawSize gives, with look.
Bitmap Load(const std::string& fileName, const TPictureLook& look,
            std::function<std::pair<int, int>(int, int)> drawSize = {},
            std::pair<int, int>* pictureSize = nullptr) {
    TSampling sampling;
    sampling.look = look;
    sampling.drawSize = std::move(drawSize);
    TPictureRead read = ReadPicture(fileName, nullptr, sampling);
    EXPECT_FALSE(read.Failed()) << fileName << ": " << read.failure;
    if (pictureSize != nullptr) *pictureSize = {read.width, read.height};
    return std::move(read.picture);
}

// ---- Finding the tags ----

struct TagCase {
    const char* name;
    std::function<Bytes()> file;
    int orientation;
    bool hasProfile;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

Bytes SmallJpeg() { return EncodeJpeg(test::SolidJpeg(8, 8, {10, 20, 30})); }
Bytes SmallPng() { return test::SolidPng(2, 2, 1, 2, 3); }
// Made once: a saved profile holds the time it was made.
Bytes Profile() {
    static const Bytes profile = AdobeRgbProfile();
    return profile;
}

class PictureTagsTest : public testing::TestWithParam<TagCase> {};

TEST_P(PictureTagsTest, OrientationAndProfileAreFound) {
    const TagCase& c = GetParam();
    const Bytes file = c.file();
    for (const bool fromDisk : {false, true}) {
        TPictureTags tags;
        if (fromDisk) {
            TempDir dir;
            WriteFileBytes(dir.File("picture"), file);
            tags = ReadPictureTagsFromFile(dir.File("picture"));
        } else {
            tags = ReadPictureTags(file);
        }
        EXPECT_EQ(tags.orientation, c.orientation) << (fromDisk ? "file" : "memory");
        if (c.hasProfile) {
            EXPECT_EQ(tags.iccProfile, Profile()) << (fromDisk ? "file" : "memory");
        } else {
            EXPECT_TRUE(tags.iccProfile.empty()) << (fromDisk ? "file" : "memory");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureTagsTest,
    testing::Values(
        TagCase{"JpegWithout", SmallJpeg, 1, false},
        TagCase{"JpegExifBigEndian",
                [] { return WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(6))); }, 6, false},
        TagCase{"JpegExifLittleEndian",
                [] { return WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(8, false))); }, 8,
                false},
        // An APP1 that is not Exif (as XMP writes) comes first; the Exif one still counts.
        TagCase{"JpegXmpThenExif",
                [] {
                    const Bytes withExif =
                        WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(3)));
                    return WithSegment(withExif, 0xE1, Bytes{'h', 't', 't', 'p', 0, 1, 2});
                },
                3, false},
        TagCase{"JpegProfileInThreeSegments",
                [] { return WithIccSegments(SmallJpeg(), Profile(), Profile().size() / 3 + 1); }, 1,
                true},
        TagCase{"JpegProfileWithASegmentMissing",
                [] {
                    const size_t chunk = Profile().size() / 3 + 1;
                    const Bytes all = WithIccSegments(SmallJpeg(), Profile(), chunk);
                    // Drop the second segment: it starts after the first one.
                    const size_t second = 2 + 2 + 2 + 14 + chunk;
                    Bytes cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(second));
                    cut.insert(cut.end(),
                               all.begin() + static_cast<std::ptrdiff_t>(second + 4 + 14 + chunk),
                               all.end());
                    return cut;
                },
                1, false},
        // Segments 1 and 3 of 2: as many as the count and each number once, but one above it.
        TagCase{"JpegProfileSegmentNumberAboveTheCount",
                [] {
                    Bytes jpeg = WithIccSegments(SmallJpeg(), Profile(), Profile().size() / 2 + 1);
                    const std::string_view marker("ICC_PROFILE\0", 12);
                    const auto first =
                        std::search(jpeg.begin(), jpeg.end(), marker.begin(), marker.end());
                    const auto second =
                        std::search(first + 1, jpeg.end(), marker.begin(), marker.end());
                    second[12] = 3;
                    return jpeg;
                },
                1, false},
        TagCase{"JpegBrokenExif",
                [] {
                    Bytes tiff = ExifBlock(6);
                    tiff[7] = 200;  // IFD0 past the end of the block
                    return WithSegment(SmallJpeg(), 0xE1, ExifSegment(tiff));
                },
                1, false},
        TagCase{"JpegExifValueOutOfRange",
                [] { return WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(9))); }, 1, false},
        TagCase{"JpegSegmentLengthPastTheEnd",
                [] {
                    Bytes jpeg = WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(6)));
                    jpeg[4] = 0xFF;  // the Exif segment's length now runs past the file
                    return jpeg;
                },
                1, false},
        TagCase{"PngExifAndProfile",
                [] {
                    return WithPngChunks(SmallPng(),
                                         {{"eXIf", ExifBlock(5)}, {"iCCP", IccpChunk(Profile())}});
                },
                5, true},
        TagCase{"PngExifWithJpegHeader",
                [] {
                    return WithPngChunks(SmallPng(), {{"eXIf", ExifSegment(ExifBlock(7))}});
                },
                7, false},
        TagCase{"PngCorruptProfile",
                [] {
                    Bytes chunk = IccpChunk(Profile());
                    chunk.resize(chunk.size() / 2);  // the compressed data end early
                    return WithPngChunks(SmallPng(), {{"iCCP", chunk}});
                },
                1, false},
        TagCase{"NeitherJpegNorPng", [] { return test::SolidBmp(2, 2, 1, 2, 3); }, 1, false}),
    [](const testing::TestParamInfo<TagCase>& p) { return std::string(p.param.name); });

// ---- Turning photos upright ----

// A picture whose every pixel differs, so that any wrong mapping shows.
Bytes NoisyRgb(int width, int height) {
    Bytes samples;
    uint32_t seed = 12345;
    for (int i = 0; i < width * height * 3; ++i) {
        seed = seed * 1103515245 + 12345;
        samples.push_back(static_cast<uint8_t>(seed >> 16));
    }
    return samples;
}

class OrientationTest : public testing::TestWithParam<int> {};

TEST_P(OrientationTest, PngIsDrawnAsItsUprightPictureWholeAndSampled) {
    const int orientation = GetParam();
    TempDir dir;
    const Bytes stored = MakePng(23, 11, 2, NoisyRgb(23, 11));
    WriteFileBytes(dir.File("plain.png"), stored);
    WriteFileBytes(dir.File("turned.png"),
                   WithPngChunks(stored, {{"eXIf", ExifBlock(orientation)}}));
    const Bitmap upright = Upright(Load(dir.File("plain.png"), TPictureLook{}), orientation);

    const Bitmap whole = Load(dir.File("turned.png"), AllOn());
    EXPECT_TRUE(SamePixels(whole, upright)) << "whole read";

    // Shrunk and enlarged by the nearest rule: exactly the upright picture's pixels.
    for (const auto& [drawWidth, drawHeight] : {std::pair{7, 5}, std::pair{40, 31}}) {
        std::pair<int, int> asked{};
        std::pair<int, int> size{};
        const Bitmap drawn = Load(
            dir.File("turned.png"), AllOn(),
            [&](int w, int h) {
                asked = {w, h};
                return std::pair{drawWidth, drawHeight};
            },
            &size);
        EXPECT_EQ(asked, std::pair(upright.Width(), upright.Height())) << "asked with";
        EXPECT_EQ(size, asked) << "reported picture size";
        EXPECT_TRUE(SamePixels(drawn, SamplePicture(upright, drawWidth, drawHeight, false)))
            << drawWidth << "x" << drawHeight;
    }

    // Off: the picture as stored.
    TPictureLook off = AllOn();
    off.autoOrient = false;
    EXPECT_TRUE(SamePixels(Load(dir.File("turned.png"), off), Load(dir.File("plain.png"), off)));
}

TEST_P(OrientationTest, JpegIsSampledAsItsUprightPicture) {
    const int orientation = GetParam();
    TempDir dir;
    test::JpegFixture f;
    f.width = 37;
    f.height = 19;
    f.samples = NoisyRgb(f.width, f.height);
    const Bytes stored = EncodeJpeg(f);
    WriteFileBytes(dir.File("plain.jpg"), stored);
    WriteFileBytes(dir.File("turned.jpg"),
                   WithSegment(stored, 0xE1, ExifSegment(ExifBlock(orientation))));
    const Bitmap upright = Upright(Load(dir.File("plain.jpg"), TPictureLook{}), orientation);
    EXPECT_TRUE(SamePixels(Load(dir.File("turned.jpg"), AllOn()), upright)) << "whole read";
    for (const auto& [drawWidth, drawHeight] : {std::pair{9, 4}, std::pair{50, 70}}) {
        std::pair<int, int> size{};
        const Bitmap drawn = Load(
            dir.File("turned.jpg"), AllOn(),
            [&](int, int) {
                return std::pair{drawWidth, drawHeight};
            },
            &size);
        EXPECT_EQ(size, std::pair(upright.Width(), upright.Height()));
        EXPECT_TRUE(SamePixels(drawn, SamplePicture(upright, drawWidth, drawHeight, false)))
            << drawWidth << "x" << drawHeight;
    }
}

INSTANTIATE_TEST_SUITE_P(AllEight, OrientationTest, testing::Range(1, 9));

// ---- Colour profiles ----

TEST(PictureLook, TaggedPngsAreConvertedAsLcmsConvertsThemAndUntaggedOnesAreNot) {
    TempDir dir;
    const Bytes plain = test::SolidPng(4, 3, 220, 30, 30);
    WriteFileBytes(dir.File("plain.png"), plain);
    WriteFileBytes(dir.File("adobe.png"), WithPngChunks(plain, {{"iCCP", IccpChunk(Profile())}}));
    const auto expected = LcmsToSrgb(Profile(), TYPE_RGB_8, {220, 30, 30});
    ASSERT_GT(expected[0], 230) << "Adobe RGB red is redder than sRGB's";
    ExpectNear(Rgb(Load(dir.File("adobe.png"), AllOn()), 1, 1), expected, 1, "whole");
    ExpectNear(Rgb(Load(dir.File("adobe.png"), AllOn(),
                        [](int, int) {
                            return std::pair{2, 2};
                        }),
                   1, 1),
               expected, 1, "sampled");
    EXPECT_EQ(Rgb(Load(dir.File("plain.png"), AllOn()), 1, 1), (std::array{220, 30, 30}));
    TPictureLook off = AllOn();
    off.colorManage = false;
    EXPECT_EQ(Rgb(Load(dir.File("adobe.png"), off), 1, 1), (std::array{220, 30, 30}));
}

TEST(PictureLook, TaggedJpegsAreConvertedWholeAndSampled) {
    TempDir dir;
    test::JpegFixture f = test::SolidJpeg(16, 16, {220, 30, 30});
    f.quality = 100;
    const Bytes plain = EncodeJpeg(f);
    WriteFileBytes(dir.File("adobe.jpg"), WithIccSegments(plain, Profile(), 60000));
    const auto stored = Rgb(Load(dir.File("adobe.jpg"), TPictureLook{}), 8, 8);
    const auto expected =
        LcmsToSrgb(Profile(), TYPE_RGB_8,
                   {static_cast<uint8_t>(stored[0]), static_cast<uint8_t>(stored[1]),
                    static_cast<uint8_t>(stored[2])});
    ExpectNear(Rgb(Load(dir.File("adobe.jpg"), AllOn()), 8, 8), expected, 1, "whole");
    ExpectNear(Rgb(Load(dir.File("adobe.jpg"), AllOn(),
                        [](int, int) {
                            return std::pair{4, 4};
                        }),
                   2, 2),
               expected, 1, "sampled");
}

TEST(PictureLook, CmykJpegWithAProfileIsConvertedThroughIt) {
    TempDir dir;
    const Bytes profile = CmykProfile();
    for (const bool adobe : {true, false}) {
        // Adobe files store the inks inverted; the samples given here are what the file holds.
        test::JpegFixture f = test::SolidJpeg(16, 16, {40, 90, 160, 200}, JCS_CMYK);
        f.fileSpace = JCS_CMYK;
        f.adobeMarker = adobe;
        f.quality = 100;
        const std::string name = dir.File(adobe ? "adobe.jpg" : "plain.jpg");
        WriteFileBytes(name, WithIccSegments(EncodeJpeg(f), profile, 60000));
        const auto expected =
            LcmsToSrgb(profile, adobe ? TYPE_CMYK_8_REV : TYPE_CMYK_8, {40, 90, 160, 200});
        const std::string what = adobe ? "inverted inks" : "plain inks";
        ExpectNear(Rgb(Load(name, AllOn()), 8, 8), expected, 2, what + ", whole");
        ExpectNear(Rgb(Load(name, AllOn(),
                            [](int, int) {
                                return std::pair{4, 4};
                            }),
                       2, 2),
                   expected, 2, what + ", sampled");
        // Without the profile the naive ink model gives another colour.
        TPictureLook off = AllOn();
        off.colorManage = false;
        const auto naive = Rgb(Load(name, off), 8, 8);
        EXPECT_GT(std::abs(naive[0] - expected[0]) + std::abs(naive[1] - expected[1]) +
                      std::abs(naive[2] - expected[2]),
                  30)
            << what;
    }
}

// ---- Transparency ----

struct AlphaCase {
    const char* name;
    int colorType;                 // 6: RGBA, 4: grey + alpha
    std::vector<uint8_t> pixel;    // the stored samples of every pixel
    std::array<int, 3> storedRgb;  // what the designed read shows (alpha ignored)
    std::array<int, 3> overOlive;  // composited over (128, 128, 0)
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class AlphaTest : public testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaTest, AlphaIsCompositedOverTheBackgroundAndOffGivesTheStoredColours) {
    const AlphaCase& c = GetParam();
    TempDir dir;
    Bytes samples;
    for (int i = 0; i < 6 * 4; ++i) samples.insert(samples.end(), c.pixel.begin(), c.pixel.end());
    WriteFileBytes(dir.File("a.png"), MakePng(6, 4, c.colorType, samples));
    const TColor olive = RGBColor(128, 128, 0);
    ExpectNear(Rgb(Load(dir.File("a.png"), AllOn(olive)), 2, 2), c.overOlive, 1, "whole");
    for (const bool smooth : {false, true}) {
        TSampling sampling;
        sampling.look = AllOn(olive);
        sampling.smooth = smooth;
        sampling.drawSize = [](int, int) { return std::pair{3, 2}; };
        const TPictureRead read = ReadPicture(dir.File("a.png"), nullptr, sampling);
        ASSERT_FALSE(read.Failed()) << read.failure;
        ExpectNear(Rgb(read.picture, 1, 1), c.overOlive, 1, smooth ? "smooth" : "nearest");
    }
    TPictureLook off = AllOn(olive);
    off.blendAlpha = false;
    EXPECT_EQ(Rgb(Load(dir.File("a.png"), off), 2, 2), c.storedRgb);
    EXPECT_EQ(Rgb(Load(dir.File("a.png"), TPictureLook{}), 2, 2), c.storedRgb);
}

INSTANTIATE_TEST_SUITE_P(
    Pngs, AlphaTest,
    testing::Values(AlphaCase{"RgbaTransparent", 6, {230, 0, 36, 0}, {230, 0, 36}, {128, 128, 0}},
                    AlphaCase{"RgbaOpaque", 6, {230, 0, 36, 255}, {230, 0, 36}, {230, 0, 36}},
                    // 0.4 * 200 + 0.6 * 128 = 156.8; 0.4 * 100 + 0.6 * 128 = 116.8; 0.4 * 50 = 20
                    AlphaCase{"RgbaHalf", 6, {200, 100, 50, 102}, {200, 100, 50}, {157, 117, 20}},
                    AlphaCase{"GreyAlphaTransparent", 4, {90, 0}, {90, 90, 90}, {128, 128, 0}},
                    AlphaCase{"GreyAlphaHalf", 4, {250, 102}, {250, 250, 250}, {177, 177, 100}}),
    [](const testing::TestParamInfo<AlphaCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zorvik
