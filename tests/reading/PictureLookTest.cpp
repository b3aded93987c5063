// SPDX-License-Identifier: MIT
// Pictures shown as their files ask: the Exif orientation and ICC profile found in JPEG and PNG
// files, photos turned upright (whole and sampled reads alike), colour profiles applied and alpha
// channels composited over a background, each step off giving the stored pixels.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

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
#include "support/IccProfiles.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"
#include "support/TiffBytes.h"

namespace zorvik {
namespace {

using test::AdobeRgbProfile;
using test::Bytes;
using test::CmykProfile;
using test::EncodeJpeg;
using test::ExifBlock;
using test::ExifSegment;
using test::IccpChunk;
using test::LcmsToSrgb;
using test::MakePng;
using test::PngChunk;
using test::TempDir;
using test::WithIccSegments;
using test::WithPngChunks;
using test::WithSegment;
using test::WriteFileBytes;

// Colours are compared as ints rather than as bytes, so that tests can subtract components and
// take std::abs of the difference without any wrapping.
std::array<int, 3> Rgb(const Bitmap& bmp, int x, int y) {
    const TColor c = bmp.PixelColor(x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Uses EXPECT_NEAR, so a wrong colour reports every component that is off and the test goes on. A
// tolerance of 0 asks for an exact match, as the fully covered columns of the smooth scaling test
// do.
void ExpectNear(std::array<int, 3> actual, std::array<int, 3> expected, int tolerance,
                const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

// The sizes are compared first because the loops run over a's size and read b at the same places;
// without that check a smaller b would be read outside its edges. The comparison is exact, which
// also holds for JPEG here because both sides are decoded from the same encoded data.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
    return true;
}

// Turns on all three steps; a test that checks one step then switches that one off in a copy, so
// that a difference between the two reads comes from this step alone.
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
    // An empty drawSize leaves the request without a drawn size, which makes it a read of the
    // whole picture.
    sampling.drawSize = std::move(drawSize);
    TPictureRead read = ReadPicture(fileName, nullptr, sampling);
    // A function that returns a value cannot use ASSERT, so after a failed read the test is marked
    // as failed but carries on with whatever picture the result holds.
    EXPECT_FALSE(read.Failed()) << fileName << ": " << read.failure;
    // This is the size the read reports for the picture, not that of the returned bitmap: a
    // sampled read drawn at 7 x 5 still reports the full, upright size.
    if (pictureSize != nullptr) *pictureSize = {read.width, read.height};
    // The picture is a member of a local object, so a plain return would copy it; the move has to
    // be written out.
    return std::move(read.picture);
}

// ---- Finding the tags ----

struct TagCase {
    const char* name;
    // A function rather than the bytes themselves, so each file is built when its test runs and
    // not when the list of cases is set up.
    std::function<Bytes()> file;
    // The orientation the tag reader must report; 1, the upright one, is also expected where the
    // tag is absent, broken or out of range.
    int orientation;
    bool hasProfile;
};

// GoogleTest finds this overload by the argument's type and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

Bytes SmallJpeg() { return EncodeJpeg(test::SolidJpeg(8, 8, {10, 20, 30})); }
Bytes SmallPng() { return test::SolidPng(2, 2, 1, 2, 3); }
// Made once: a saved profile holds the time it was made.
Bytes Profile() {
    // The tag tests compare the profile found in a file byte for byte with a later call of this
    // function, so two separately made profiles with different times in them would not match.
    static const Bytes profile = AdobeRgbProfile();
    return profile;
}

// A TIFF written by libtiff (its IFD0 after the pixels), with an orientation and a profile.
Bytes LibtiffFile(int orientation, const Bytes& profile, bool bigTiff = false) {
    // libtiff writes to a path here, so the file passes through a temporary directory. The bytes
    // are read back into memory before dir goes out of scope, and the caller gets no path to hold
    // on to.
    TempDir dir;
    const std::string path = dir.File("t.tif");
    // The 8 in the mode makes libtiff write a BigTIFF, whose offsets take 8 bytes instead of 4, so
    // the tag reader has to follow a different directory layout.
    TIFF* tif = TIFFOpen(path.c_str(), bigTiff ? "w8" : "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    // An empty profile leaves the tag out altogether instead of writing one of length zero. The
    // count goes through a variable argument list, where nothing converts it, so the cast must
    // give exactly the 32-bit type libtiff takes out.
    if (!profile.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()),
                     profile.data());
    // One row is 4 pixels of 3 samples, 12 bytes, and both rows are the same; the tag tests look
    // at the directory, not at the pixels.
    uint8_t row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(tif, row, y, 0);
    // Closing writes out the directory with the tags, so it has to come before the file is read
    // back.
    TIFFClose(tif);
    return test::ReadFileBytes(path);
}

// A TIFF of our own writer: IFD0 first, the orientation stored as one LONG.
Bytes BuiltTiff(bool bigEndian, int orientation, const Bytes& profile) {
    // The numbers are TIFF tags in the ascending order the format asks for: width, height,
    // orientation and ICC profile. Orientation is normally a SHORT; as a big-endian LONG, 6 is
    // stored as 00 00 00 06, and a reader that took just the first two bytes would get 0.
    test::TiffBuilder tiff(bigEndian);
    const int ifd = tiff.AddIfd();
    tiff.Longs(ifd, 256, {1});
    tiff.Longs(ifd, 257, {1});
    tiff.Longs(ifd, 274, {static_cast<uint32_t>(orientation)});
    tiff.Raw(ifd, 34675, test::TiffBuilder::kUndefined, static_cast<uint32_t>(profile.size()),
             profile);
    return tiff.Build();
}

// A WebP file of the extended format with the given chunks after VP8X (the picture data are
// not looked at).
Bytes WebpWithChunks(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    // The form type WEBP belongs to the body because the RIFF size counts it; that size leaves out
    // the 8 bytes of RIFF and of the size field itself.
    Bytes body{'W', 'E', 'B', 'P'};
    const auto put = [&](const std::string& type, const Bytes& data) {
        body.insert(body.end(), type.begin(), type.end());
        // The size written is that of the data without padding, while the padding byte still
        // counts towards the size of the whole file. A chunk of 5 bytes says 5 and takes up 6.
        test::PutLittle(body, static_cast<uint32_t>(data.size()), 4);
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2 != 0) body.push_back(0);
    };
    // The ten zero bytes also leave the feature flags of VP8X at zero, even when a profile or an
    // Exif chunk follows, so these have to be found by walking the chunks and not by the flags.
    put("VP8X", Bytes(10, 0));
    for (const auto& [type, data] : chunks) put(type, data);
    Bytes file{'R', 'I', 'F', 'F'};
    test::PutLittle(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

class PictureTagsTest : public testing::TestWithParam<TagCase> {};

TEST_P(PictureTagsTest, OrientationAndProfileAreFound) {
    const TagCase& c = GetParam();
    const Bytes file = c.file();
    // The same bytes go through both entry points. Neither gets a telling name, as the file on
    // disk is called just picture, so the format has to be recognised from the content.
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
            // The whole profile is compared, so parts joined in the wrong order or with a piece of
            // a segment header left in would fail.
            EXPECT_EQ(tags.iccProfile, Profile()) << (fromDisk ? "file" : "memory");
        } else {
            EXPECT_TRUE(tags.iccProfile.empty()) << (fromDisk ? "file" : "memory");
        }
    }
}

// The name of each case becomes part of a test name, so a new one has to be unique and made of
// letters and digits. Broken files expect the values of a file without tags, which means that a
// damaged tag must neither fail the read nor give a partial result.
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
                    // WithSegment puts its segment directly behind the start marker, so the one
                    // added last comes first in the file.
                    return WithSegment(withExif, 0xE1, Bytes{'h', 't', 't', 'p', 0, 1, 2});
                },
                3, false},
        TagCase{"JpegProfileInThreeSegments",
                [] { return WithIccSegments(SmallJpeg(), Profile(), Profile().size() / 3 + 1); }, 1,
                true},
        TagCase{"JpegProfileWithASegmentMissing",
                [] {
                    // Adding 1 after the division keeps the count at three. A profile of 560 bytes
                    // gives 187, so the parts are 187, 187 and 186; with 186 a fourth segment
                    // would be needed for the last 2 bytes.
                    const size_t chunk = Profile().size() / 3 + 1;
                    const Bytes all = WithIccSegments(SmallJpeg(), Profile(), chunk);
                    // Drop the second segment: it starts after the first one.
                    const size_t second = 2 + 2 + 2 + 14 + chunk;
                    // second adds up the start marker (2), the first segment's marker (2) and
                    // length (2), its ICC header of 14 bytes and its share of the profile. The
                    // second segment is 4 + 14 + chunk bytes long, so the copy goes on right
                    // behind it and keeps parts 1 and 3 of 3.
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
                    // The length is given because the name ends in a zero byte that belongs to the
                    // marker; built from the literal alone, the view would stop before it.
                    const std::string_view marker("ICC_PROFILE\0", 12);
                    const auto first =
                        std::search(jpeg.begin(), jpeg.end(), marker.begin(), marker.end());
                    // Starting one byte after the first match makes the search find the second
                    // segment instead of the first one again.
                    const auto second =
                        std::search(first + 1, jpeg.end(), marker.begin(), marker.end());
                    // The 12 bytes of the name are followed by the segment's number and then by
                    // the count, so this turns number 2 into 3 and leaves the count at 2.
                    second[12] = 3;
                    return jpeg;
                },
                1, false},
        TagCase{"JpegBrokenExif",
                [] {
                    Bytes tiff = ExifBlock(6);
                    // The block is big-endian unless told otherwise, so the offset of IFD0 lies in
                    // bytes 4 to 7 with its lowest byte last.
                    tiff[7] = 200;  // IFD0 past the end of the block
                    return WithSegment(SmallJpeg(), 0xE1, ExifSegment(tiff));
                },
                1, false},
        TagCase{"JpegExifValueOutOfRange",
                [] { return WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(9))); }, 1, false},
        TagCase{"JpegSegmentLengthPastTheEnd",
                [] {
                    Bytes jpeg = WithSegment(SmallJpeg(), 0xE1, ExifSegment(ExifBlock(6)));
                    // Bytes 0 and 1 are the start marker, 2 and 3 the segment's marker, 4 and 5
                    // its big-endian length. With 0xFF as the high byte the length is at least
                    // 65280, far more than this small file holds.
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
                    // By the PNG standard an eXIf chunk holds the bare TIFF block; here the Exif
                    // header of a JPEG segment stands before it, and the reader has to step over
                    // it.
                    return WithPngChunks(SmallPng(), {{"eXIf", ExifSegment(ExifBlock(7))}});
                },
                7, false},
        TagCase{"PngCorruptProfile",
                [] {
                    Bytes chunk = IccpChunk(Profile());
                    // A profile that inflates only in part must be dropped as a whole, since a
                    // cut-off profile could not be used for converting colours.
                    chunk.resize(chunk.size() / 2);  // the compressed data end early
                    return WithPngChunks(SmallPng(), {{"iCCP", chunk}});
                },
                1, false},
        TagCase{"TiffOfLibtiff", [] { return LibtiffFile(8, Profile()); }, 8, true},
        TagCase{"TiffOfLibtiffWithout", [] { return LibtiffFile(1, {}); }, 1, false},
        TagCase{"BigTiffOfLibtiff", [] { return LibtiffFile(3, Profile(), true); }, 3, true},
        TagCase{"TiffBigEndianLongOrientation", [] { return BuiltTiff(true, 6, Profile()); }, 6,
                true},
        TagCase{"WebpProfileAndExifAfterThePicture",
                [] {
                    // The Exif chunk lies behind the odd one, so a reader that missed the padding
                    // byte would look for its header one byte too early and find no orientation.
                    return WebpWithChunks({{"ICCP", Profile()},
                                           {"VP8L", Bytes(5, 0x2F)},  // odd: padded
                                           {"EXIF", ExifBlock(6)}});
                },
                6, true},
        TagCase{"WebpExifWithJpegHeader",
                [] {
                    return WebpWithChunks({{"EXIF", ExifSegment(ExifBlock(2, false))}});
                },
                2, false},
        TagCase{"WebpPlain",
                [] {
                    return WebpWithChunks({{"VP8L", Bytes(8, 0)}});
                },
                1, false},
        TagCase{"NeitherJpegNorPng", [] { return test::SolidBmp(2, 2, 1, 2, 3); }, 1, false}),
    [](const testing::TestParamInfo<TagCase>& p) { return std::string(p.param.name); });

// Camera raw files are TIFF files inside, told by their names: the raw plug-in turns them
// upright itself, so the tag reader reports nothing for them, from memory or disk.
TEST(PictureTags, CameraRawFilesAreLeftToTheirPlugin) {
    const Bytes tiff = LibtiffFile(6, Profile());
    // Shows that these very bytes do give 6 under an ordinary name, so the 1 expected below can
    // only come from the file's extension. The list has one name in capitals because the extension
    // counts in either case.
    ASSERT_EQ(ReadPictureTags(tiff, "photo.tif").orientation, 6);
    TempDir dir;
    for (const char* name : {"photo.NEF", "photo.dng", "photo.cr2", "photo.arw", "photo.pef"}) {
        EXPECT_EQ(ReadPictureTags(tiff, name).orientation, 1) << name;
        EXPECT_TRUE(ReadPictureTags(tiff, name).iccProfile.empty()) << name;
        WriteFileBytes(dir.File(name), tiff);
        EXPECT_EQ(ReadPictureTagsFromFile(dir.File(name)).orientation, 1) << name;
    }
}

// ---- Turning photos upright ----

// A picture whose every pixel differs, so that any wrong mapping shows.
Bytes NoisyRgb(int width, int height) {
    Bytes samples;
    // A fixed seed makes the same picture on every run. The unsigned arithmetic wraps by
    // definition, and the samples are taken from bit 16 upwards because the low bits of such a
    // generator repeat after short periods.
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
    // The sides differ, so a mix-up of width and height shows, and both are odd, so a mirrored
    // picture has a middle column and row that must stay in place.
    const Bytes stored = MakePng(23, 11, 2, NoisyRgb(23, 11));
    WriteFileBytes(dir.File("plain.png"), stored);
    WriteFileBytes(dir.File("turned.png"),
                   WithPngChunks(stored, {{"eXIf", ExifBlock(orientation)}}));
    // The reference comes from the file without the tag, turned in memory by Upright, and so does
    // not depend on how the reader turns rows while it decodes.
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
        // The draw size must be worked out from the upright picture: for orientations 5 to 8,
        // which swap the sides, the callback has to be given 11 x 23 although the file stores 23 x
        // 11.
        EXPECT_EQ(asked, std::pair(upright.Width(), upright.Height())) << "asked with";
        EXPECT_EQ(size, asked) << "reported picture size";
        // The last argument chooses the nearest rule. The sampled read has to pick the same source
        // pixels as sampling the finished upright picture would; taking them in stored order and
        // turning the result could land on neighbouring pixels.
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
    // Encoded once, with the tag added to the finished bytes, so both files hold the same
    // compressed data and decode alike; that allows an exact comparison in spite of the lossy
    // format. The sides are no multiples of 8, so the last blocks are partly filled.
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
        // An exact match with samples of the full decode also rules out a shortcut through a
        // decoder's reduced-size output, whose blended pixels would differ in a noisy picture.
        EXPECT_TRUE(SamePixels(drawn, SamplePicture(upright, drawWidth, drawHeight, false)))
            << drawWidth << "x" << drawHeight;
    }
}

// Range leaves out its end, so this runs 1 to 8; orientation 1 checks that a tag asking for
// nothing changes nothing.
INSTANTIATE_TEST_SUITE_P(AllEight, OrientationTest, testing::Range(1, 9));

// ---- Colour profiles ----

TEST(PictureLook, TaggedPngsAreConvertedAsLcmsConvertsThemAndUntaggedOnesAreNot) {
    TempDir dir;
    const Bytes plain = test::SolidPng(4, 3, 220, 30, 30);
    WriteFileBytes(dir.File("plain.png"), plain);
    WriteFileBytes(dir.File("adobe.png"), WithPngChunks(plain, {{"iCCP", IccpChunk(Profile())}}));
    const auto expected = LcmsToSrgb(Profile(), TYPE_RGB_8, {220, 30, 30});
    // Guards the test itself: if the conversion moved red by just a step or two, the checks below
    // could pass without any conversion being done.
    ASSERT_GT(expected[0], 230) << "Adobe RGB red is redder than sRGB's";
    ExpectNear(Rgb(Load(dir.File("adobe.png"), AllOn()), 1, 1), expected, 1, "whole");
    ExpectNear(Rgb(Load(dir.File("adobe.png"), AllOn(),
                        [](int, int) {
                            return std::pair{2, 2};
                        }),
                   1, 1),
               expected, 1, "sampled");
    // Colour management is on here too, so this checks that a file without a profile keeps its
    // exact values.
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
    // A JPEG segment's length is a 16-bit number, so a profile part and its header have to stay
    // below 64 KB; 60000 does.
    WriteFileBytes(dir.File("adobe.jpg"), WithIccSegments(plain, Profile(), 60000));
    // JPEG may shift the colour a little, so the expected value is worked out from the pixel as
    // decoded without conversion and not from the 220, 30, 30 that went into the encoder.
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
        // Stored as plain CMYK and not as YCCK, so the four samples reach the file without a
        // colour transform and can be handed to lcms2 as they are.
        f.fileSpace = JCS_CMYK;
        f.adobeMarker = adobe;
        f.quality = 100;
        const std::string name = dir.File(adobe ? "adobe.jpg" : "plain.jpg");
        WriteFileBytes(name, WithIccSegments(EncodeJpeg(f), profile, 60000));
        // The reversed type takes 255 as no ink, the plain one takes 0. The first sample, 40,
        // therefore means 215 of 255 cyan in the Adobe file and 40 in the other, so mixing up the
        // two gives a clearly different colour.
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
        // The checks above allow 2 per component, 6 in sum, so a distance of more than 30 shows
        // that the naive model could not have passed them.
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
    // All 24 pixels are alike, so the result does not depend on which of them a drawn pixel takes
    // or averages.
    for (int i = 0; i < 6 * 4; ++i) samples.insert(samples.end(), c.pixel.begin(), c.pixel.end());
    WriteFileBytes(dir.File("a.png"), MakePng(6, 4, c.colorType, samples));
    const TColor olive = RGBColor(128, 128, 0);
    ExpectNear(Rgb(Load(dir.File("a.png"), AllOn(olive)), 2, 2), c.overOlive, 1, "whole");
    for (const bool smooth : {false, true}) {
        // Load has no argument for smooth scaling, so the request is filled in here. Both ways of
        // sampling must blend, and at 3 x 2 each drawn pixel stands for four equal ones.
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
    // A default look must leave the alpha alone as well, giving the same colours as switching off
    // blending.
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

// A 6 x 4 BMP file of one pixel value: headerSize 40 (with the masks after it for bit fields),
// 108 (V4) or 124 (V5); masks red, green, blue, alpha.
Bytes OnePixelBmp(uint32_t headerSize, uint32_t compression, int bitCount,
                  const std::array<uint32_t, 4>& masks, const Bytes& pixel) {
    const int width = 6;
    const int height = 4;
    // BMP rows are padded to multiples of 4 bytes. Six pixels take 24 bytes at 32 bits and 12 at
    // 16 bits, which need no padding; at 24 bits 18 would become 20.
    const size_t stride = (static_cast<size_t>(width) * bitCount / 8 + 3) / 4 * 4;
    // With the 40-byte header the masks stand behind it: four of them for compression 6, three
    // without alpha for compression 3, none otherwise. The longer headers have room for them
    // inside.
    const uint32_t maskBytes =
        headerSize == 40 ? (compression == 6 ? 16 : (compression == 3 ? 12 : 0)) : 0;
    // The pixels start after the 14-byte file header, the picture header and any masks: 14 + 40 +
    // 16 = 70 for the short header with alpha, 14 + 124 = 138 for V5.
    const uint32_t offBits = 14 + headerSize + maskBytes;
    Bytes b{'B', 'M'};
    test::PutLittle(b, offBits + static_cast<uint32_t>(stride * height), 4);
    test::PutLittle(b, 0, 4);
    test::PutLittle(b, offBits, 4);
    Bytes header;
    test::PutLittle(header, headerSize, 4);
    test::PutLittle(header, width, 4);
    test::PutLittle(header, height, 4);
    test::PutLittle(header, 1, 2);
    test::PutLittle(header, static_cast<uint32_t>(bitCount), 2);
    test::PutLittle(header, compression, 4);
    header.resize(headerSize, 0);
    // Longer headers hold the four masks at bytes 40, 44, 48 and 52, lowest byte first. They are
    // written whatever the compression is, so the V5 case without bit fields still carries an
    // alpha mask, which the reader must ignore.
    for (size_t i = 0; i < 4 && headerSize > 40; ++i)
        for (int k = 0; k < 4; ++k)
            header[40 + 4 * i + k] = static_cast<uint8_t>(masks[i] >> (8 * k));
    b.insert(b.end(), header.begin(), header.end());
    for (uint32_t i = 0; i < maskBytes / 4; ++i) test::PutLittle(b, masks[i], 4);
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
        row.resize(stride, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

struct BmpAlphaCase {
    const char* name;
    Bytes file;
    std::array<int, 3> overOlive;  // composited over (128, 128, 0); the stored colour if opaque
    // What is shown with blending off. The 16-bit case gives its own value because four bits
    // cannot hold these: 0xC of 15 widens to 12 * 17 = 204.
    std::array<int, 3> stored{200, 100, 50};
};

void PrintTo(const BmpAlphaCase& c, std::ostream* os) { *os << c.name; }

class BmpAlphaTest : public testing::TestWithParam<BmpAlphaCase> {};

// A BMP composites where its header declares alpha, and only there: the fourth byte of a plain
// 32-bit pixel is unused in BMP files, and an alpha of zeros everywhere means no alpha.
TEST_P(BmpAlphaTest, DeclaredAlphaIsCompositedOverTheBackground) {
    const BmpAlphaCase& c = GetParam();
    TempDir dir;
    WriteFileBytes(dir.File("a.bmp"), c.file);
    const TColor olive = RGBColor(128, 128, 0);
    ExpectNear(Rgb(Load(dir.File("a.bmp"), AllOn(olive)), 2, 2), c.overOlive, 1, "whole");
    TSampling sampling;
    sampling.look = AllOn(olive);
    sampling.drawSize = [](int, int) { return std::pair{3, 2}; };
    TPictureRead read = ReadPicture(dir.File("a.bmp"), nullptr, sampling);
    ASSERT_FALSE(read.Failed()) << read.failure;
    ExpectNear(Rgb(read.picture, 1, 1), c.overOlive, 1, "sampled");
    TPictureLook off = AllOn(olive);
    off.blendAlpha = false;
    // The stored colour must come back exactly, which also shows that the pixel's alpha byte was
    // not mixed into the colour.
    EXPECT_EQ(Rgb(Load(dir.File("a.bmp"), off), 2, 2), c.stored);
}

// Seen as little-endian numbers, these masks put the bytes of a pixel in the order blue, green,
// red, alpha, so {50, 100, 200, 102} is the colour (200, 100, 50) with an alpha of 0.4.
constexpr std::array<uint32_t, 4> kArgb{0xFF0000, 0xFF00, 0xFF, 0xFF000000};

INSTANTIATE_TEST_SUITE_P(
    Bmps, BmpAlphaTest,
    testing::Values(
        // 0.4 * 200 + 0.6 * 128 = 156.8; 0.4 * 100 + 0.6 * 128 = 116.8; 0.4 * 50 = 20
        BmpAlphaCase{
            "V5AlphaMask", OnePixelBmp(124, 3, 32, kArgb, {50, 100, 200, 102}), {157, 117, 20}},
        BmpAlphaCase{
            "V4AlphaMask", OnePixelBmp(108, 3, 32, kArgb, {50, 100, 200, 102}), {157, 117, 20}},
        BmpAlphaCase{"InfoAlphaBitfields",
                     OnePixelBmp(40, 6, 32, kArgb, {50, 100, 200, 102}),
                     {157, 117, 20}},
        // 16 bits, 4 per channel: alpha 0x6 of 15 (0.4), colours 0xC, 0x6, 0x3 of 15.
        BmpAlphaCase{"V5Argb4444",
                     OnePixelBmp(124, 3, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x63, 0x6C}),
                     {158, 118, 20},
                     {204, 102, 51}},
        BmpAlphaCase{"V5AlphaOfZerosIsOpaque",
                     OnePixelBmp(124, 3, 32, kArgb, {50, 100, 200, 0}),
                     {200, 100, 50}},
        BmpAlphaCase{"PlainFourthByteIsUnused",
                     OnePixelBmp(40, 0, 32, kArgb, {50, 100, 200, 102}),
                     {200, 100, 50}},
        BmpAlphaCase{"V5WithoutBitfieldsIsOpaque",
                     OnePixelBmp(124, 0, 32, kArgb, {50, 100, 200, 102}),
                     {200, 100, 50}}),
    [](const testing::TestParamInfo<BmpAlphaCase>& p) { return std::string(p.param.name); });

// ---- Smooth scaling of every kind of picture ----

// Reads fileName drawn at drawWidth x drawHeight, smooth or by the nearest pixel, with look.
TPictureRead ReadDrawn(const std::string& fileName, const TPictureLook& look, int drawWidth,
                       int drawHeight, bool smooth) {
    TSampling sampling;
    sampling.look = look;
    sampling.smooth = smooth;
    // The sizes are captured by value, so the callback stays valid wherever the request is copied.
    sampling.drawSize = [=](int, int) { return std::pair{drawWidth, drawHeight}; };
    TPictureRead read = ReadPicture(fileName, nullptr, sampling);
    EXPECT_FALSE(read.Failed()) << fileName << ": " << read.failure;
    return read;
}

// A picture with one transparent colour (a tRNS colour, or a palette index), drawn smooth: its
// transparent pixels count as the background, as the nearest drawing shows it through them, with
// alpha blending on or off. 30 x 20, the left 10 columns transparent, drawn 4 x 2: each column
// averages 7.5 of the picture's, so the second is a third background and two thirds red.
TEST(SmoothScaling, ATransparentColourShowsTheBackgroundAndIsAveragedAsIt) {
    struct Case {
        const char* name;
        int colorType;
        Bytes transparent, red;  // the samples of one pixel
        Bytes palette, trns;
    };
    // For RGB the tRNS data are one colour as three 16-bit samples, high byte first. For a palette
    // they are one alpha per index: 255 keeps index 0 opaque and 0 makes index 1 transparent. In
    // both, the hidden colour is (10, 20, 30).
    const Case cases[] = {
        {"RGB with a tRNS colour", 2, {10, 20, 30}, {200, 0, 0}, {}, {0, 10, 0, 20, 0, 30}},
        {"palette with a transparent index", 3, {1}, {0}, {200, 0, 0, 10, 20, 30}, {255, 0}},
    };
    // Differs clearly from the hidden colour (10, 20, 30), so an average that let the hidden
    // pixels in instead of the background would show.
    const std::array<int, 3> background{0, 100, 250};
    const std::array<int, 3> red{200, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Bytes samples;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const Bytes& pixel = x < 10 ? c.transparent : c.red;
                samples.insert(samples.end(), pixel.begin(), pixel.end());
            }
        const std::string name = dir.File("holes.png");
        WriteFileBytes(name, MakePng(30, 20, c.colorType, samples, c.palette, c.trns));
        for (const bool blend : {true, false}) {
            TPictureLook look = AllOn(RGBColor(0, 100, 250));
            look.blendAlpha = blend;
            const TPictureRead smooth = ReadDrawn(name, look, 4, 2, true);
            ASSERT_EQ(smooth.picture.Width(), 4);
            // An averaged pixel can be part background, which a single transparent colour cannot
            // express, so the smooth result has to be a finished opaque picture.
            EXPECT_FALSE(smooth.picture.Transparent());
            for (int y = 0; y < 2; ++y) {
                ExpectNear(Rgb(smooth.picture, 0, y), background, 0, "all transparent");
                // Drawn column 1 covers the picture's columns 7.5 to 15, of which 2.5 are
                // transparent. The expected colour is (400 / 3, 100 / 3, 250 / 3), cut to (133,
                // 33, 83); the tolerance of 1 takes up the rounding.
                ExpectNear(Rgb(smooth.picture, 1, y),
                           {(background[0] + 2 * red[0]) / 3, (background[1] + 2 * red[1]) / 3,
                            (background[2] + 2 * red[2]) / 3},
                           1, "a third transparent");
                ExpectNear(Rgb(smooth.picture, 2, y), red, 0, "opaque");
                ExpectNear(Rgb(smooth.picture, 3, y), red, 0, "opaque");
            }
            // The nearest drawing keeps the transparent colour for the drawing to skip.
            const TPictureRead nearest = ReadDrawn(name, look, 4, 2, false);
            // Column 0 comes from the transparent part and column 3 from the red one, so these
            // checks cover both answers.
            EXPECT_TRUE(nearest.picture.Transparent());
            EXPECT_TRUE(nearest.picture.IsTransparentPixel(0, 0));
            EXPECT_FALSE(nearest.picture.IsTransparentPixel(3, 0));
        }
    }
}

// A grey JPEG with a grey profile is converted to sRGB through it however it is drawn: whole,
// by the nearest pixel (a palette picture) or smooth (averaged into colour), each as lcms2
// converts its grey level.
TEST(SmoothScaling, AGreyJpegIsConvertedThroughItsGreyProfile) {
    TempDir dir;
    test::JpegFixture f;
    f.width = f.height = 16;
    // One component and a grey input space have to go together; samples then holds one byte per
    // pixel, 256 in all.
    f.components = 1;
    f.inSpace = JCS_GRAYSCALE;
    f.quality = 100;
    f.samples.assign(16 * 16, 90);
    const Bytes profile = test::GreyProfile();
    const std::string name = dir.File("grey.jpg");
    WriteFileBytes(name, WithIccSegments(EncodeJpeg(f), profile, 60000));
    TPictureLook off = AllOn();
    off.colorManage = false;
    // Read back with conversion off, since the level decoded from a JPEG may differ slightly from
    // the 90 encoded; the three components are equal for grey, so the first is enough for lcms2.
    const auto stored = Rgb(Load(name, off), 8, 8);
    const auto expected = LcmsToSrgb(profile, TYPE_GRAY_8, {static_cast<uint8_t>(stored[0])});
    // Without a clear gap between stored and converted grey, the checks with a tolerance of 1
    // could not tell whether the profile was used.
    EXPECT_GT(std::abs(expected[0] - stored[0]), 10) << "a profile that shows";
    ExpectNear(Rgb(Load(name, AllOn()), 8, 8), expected, 1, "whole");
    for (const bool smooth : {false, true}) {
        const TPictureRead read = ReadDrawn(name, AllOn(), 4, 4, smooth);
        ExpectNear(Rgb(read.picture, 2, 2), expected, 1, smooth ? "smooth" : "nearest");
        // The same drawing with colour management off must keep the stored level, so the change
        // seen above comes from the profile and not from the scaling.
        const TPictureRead plain = ReadDrawn(name, off, 4, 4, smooth);
        ExpectNear(Rgb(plain.picture, 2, 2), stored, 1, smooth ? "smooth, off" : "nearest, off");
    }
}

}  // namespace
}  // namespace zorvik
