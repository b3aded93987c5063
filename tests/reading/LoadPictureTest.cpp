// SPDX-License-Identifier: MIT
// The picture loader in the built-in world: which reader an extension selects, what a read
// leaves in the target, and that every failure leaves an empty target and a reason.
#include "reading/LoadPicture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::EncodeJpeg;
using test::SolidJpeg;
using test::TempDir;
using test::WriteFileBytes;

using test::Bytes;
using test::SolidBmp;
using test::SolidPng;
using test::TinyIcon;

// The array keeps red, green, blue order, so an index into it is the component number that
// ExpectColourNear prints on a mismatch.
std::array<int, 3> Rgb(const Bitmap& bmp, int x, int y) {
    TColor c = bmp.PixelColor(x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The tolerance applies to each component and includes its limit: 200 with tolerance 8 accepts 192
// to 208, and 0 demands the exact value. The checks do not stop the test, so one bad pixel reports
// all its wrong components.
void ExpectColourNear(const Bitmap& bmp, int x, int y, std::array<int, 3> expected, int tolerance,
                      const std::string& where) {
    const auto actual = Rgb(bmp, x, y);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance)
            << where << " at " << x << "," << y << " component " << i;
    }
}

// Neither 13 nor 7 fills whole 8 x 8 blocks, so a reader that returned the padded blocks would
// show a wrong size. The three components differ, so swapped red and blue (200 and 90) exceed the
// tolerance.
Bytes ColourJpeg() { return EncodeJpeg(SolidJpeg(13, 7, {200, 40, 90})); }

// Fills target with a successful read, so that a later failure can show it leaves nothing.
void LoadSomething(Bitmap& target, const TempDir& dir) {
    // The file is rewritten in the caller's directory at each call, so no test case may use the
    // name before.jpg for its own data.
    WriteFileBytes(dir.File("before.jpg"), EncodeJpeg(SolidJpeg(5, 4, {0, 0, 255})));
    // LoadPicture returns true for failure, so false is the success here. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_FALSE(LoadPicture(target, dir.File("before.jpg")));
    ASSERT_EQ(target.Width(), 5);
}

TEST(LoadPicture, ColourJpegUnderEveryJpegExtensionIsReadAtFullSizeIn24Bits) {
    TempDir dir;
    const Bytes jpeg = ColourJpeg();
    // The last name has two extensions: the final one must select the reader, as the PNG reader
    // would refuse this data.
    for (const char* name : {"a.jpg", "b.JPEG", "c.jif", "d.jpe", "e.Jpg", "f.JPE", "g.png.jpg"}) {
        WriteFileBytes(dir.File(name), jpeg);
        Bitmap target;
        // A failed read that set no reason would print this word in the message below.
        std::string reason = "untouched";
        ASSERT_FALSE(LoadPicture(target, dir.File(name), nullptr, &reason))
            << name << ": " << reason;
        EXPECT_EQ(target.Width(), 13) << name;
        EXPECT_EQ(target.Height(), 7) << name;
        EXPECT_EQ(target.BitCount(), 24) << name;
        ExpectColourNear(target, 6, 3, {200, 40, 90}, 8, name);
    }
}

TEST(LoadPicture, GreyscaleJpegBecomes8BitsWithAGreyPalette) {
    TempDir dir;
    WriteFileBytes(dir.File("grey.jpg"), EncodeJpeg(SolidJpeg(9, 5, {77}, JCS_GRAYSCALE)));
    Bitmap target;
    ASSERT_FALSE(LoadPicture(target, dir.File("grey.jpg")));
    EXPECT_EQ(target.Width(), 9);
    EXPECT_EQ(target.Height(), 5);
    ASSERT_EQ(target.BitCount(), 8);
    // The loop below indexes 256 entries, so a shorter palette has to end the test here.
    ASSERT_EQ(target.Palette().size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        // The parentheses around RGBQuad keep the commas in its braces from splitting the macro's
        // arguments.
        ASSERT_EQ(target.Palette()[static_cast<size_t>(i)], (RGBQuad{v, v, v, 0})) << i;
    }
    // Entry i of the palette is grey level i, so the stored index can be compared with the encoded
    // level 77 directly.
    EXPECT_NEAR(target.PixelIndex(4, 2), 77, 2);
}

// Four-component files: inks given as cyan, magenta, yellow, black (255 = full ink). Files with
// an Adobe marker store them inverted, as the common encoders do; files without store them as is.
TEST(LoadPicture, CmykAndYcckJpegsComeOutInTheirColours) {
    // The expected colours follow (255 - ink) * (255 - black) / 255 for each component: magenta
    // 128 without black gives green 127, and black 128 alone gives 127 in all three.
    struct Ink {
        std::array<uint8_t, 4> cmyk;
        std::array<int, 3> rgb;
    };
    const Ink inks[] = {
        {{0, 255, 255, 0}, {255, 0, 0}},    // red
        {{255, 0, 255, 0}, {0, 255, 0}},    // green
        {{0, 128, 255, 0}, {255, 127, 0}},  // orange
        {{0, 0, 0, 128}, {127, 127, 127}},  // grey from black ink
        {{0, 0, 0, 0}, {255, 255, 255}},    // paper
    };
    struct Variant {
        const char* what;
        J_COLOR_SPACE fileSpace;
        bool adobe;
    };
    const Variant variants[] = {
        {"Adobe CMYK", JCS_CMYK, true},
        {"Adobe YCCK", JCS_YCCK, true},
        {"CMYK without Adobe marker", JCS_CMYK, false},
    };
    TempDir dir;
    for (const Variant& v : variants) {
        for (const Ink& ink : inks) {
            std::vector<uint8_t> stored(ink.cmyk.begin(), ink.cmyk.end());
            if (v.adobe) {
                // Orange, {0, 128, 255, 0} as ink, is handed to the encoder as {255, 127, 0, 255}.
                for (auto& s : stored) s = static_cast<uint8_t>(255 - s);
            }
            // The samples are handed over as CMYK for every variant; fileSpace alone makes the
            // YCCK one differ.
            test::JpegFixture f = SolidJpeg(16, 16, stored, JCS_CMYK);
            f.fileSpace = v.fileSpace;
            f.adobeMarker = v.adobe;
            // Least quantisation loss, which allows the tighter tolerance of 6 below.
            f.quality = 100;
            WriteFileBytes(dir.File("cmyk.jpg"), EncodeJpeg(f));
            Bitmap target;
            std::string reason;
            ASSERT_FALSE(LoadPicture(target, dir.File("cmyk.jpg"), nullptr, &reason))
                << v.what << ": " << reason;
            ASSERT_EQ(target.BitCount(), 24) << v.what;
            ExpectColourNear(target, 8, 8, ink.rgb, 6, v.what);
        }
    }
}

TEST(LoadPicture, TruncatedJpegGivesTheDecodedPartAtFullSize) {
    // Top half red, bottom half blue; the file is cut a quarter into its scan data.
    test::JpegFixture f = SolidJpeg(64, 128, {255, 0, 0});
    // The 64 x 128 x 3 samples make 24576 bytes, so the loop starts at 12288, the first red byte
    // of row 64. Green is already 0, so swapping red and blue is enough.
    for (size_t i = f.samples.size() / 2; i < f.samples.size(); i += 3) {
        f.samples[i] = 0;
        f.samples[i + 2] = 255;
    }
    Bytes jpeg = EncodeJpeg(f);
    size_t scanStart = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            // The two bytes after the FF DA marker hold the header's length, high byte first, and
            // count themselves. With three components the length is 12, so the scan data starts at
            // i + 14.
            scanStart = i + 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]);
            break;
        }
    }
    ASSERT_GT(scanStart, 0u);
    jpeg.resize(scanStart + (jpeg.size() - scanStart) / 4);
    TempDir dir;
    WriteFileBytes(dir.File("cut.jpg"), jpeg);
    Bitmap target;
    std::string reason;
    ASSERT_FALSE(LoadPicture(target, dir.File("cut.jpg"), nullptr, &reason)) << reason;
    EXPECT_EQ(target.Width(), 64);
    EXPECT_EQ(target.Height(), 128);
    ExpectColourNear(target, 32, 4, {255, 0, 0}, 8, "decoded rows");
    // The rows after the cut are not the blue that the file would have held.
    EXPECT_LT(Rgb(target, 32, 124)[2], 200);
}

TEST(LoadPicture, PngNamesGoToThePngReaderWhateverTheirCase) {
    TempDir dir;
    // JPEG data: only the PNG reader's refusal shows that the PNG reader was asked.
    for (const char* name : {"x.png", "y.PNG", "z.pNg"}) {
        WriteFileBytes(dir.File(name), ColourJpeg());
        Bitmap target;
        LoadSomething(target, dir);
        std::string reason;
        // Success would mean the JPEG data had been recognised by its content instead of refused
        // by its name.
        EXPECT_TRUE(LoadPicture(target, dir.File(name), nullptr, &reason)) << name;
        EXPECT_TRUE(target.Empty()) << name;
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(reason.rfind("PNG", 0), 0u) << name << ": " << reason;
    }
}

TEST(LoadPicture, PngAndBmpFilesAreReadByTheirReaders) {
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"p.png", SolidPng(6, 3, 10, 200, 30)},
        {"p.PnG", SolidPng(6, 3, 10, 200, 30)},
        {"b.bmp", SolidBmp(6, 3, 10, 200, 30)},
        {"b.BMP", SolidBmp(6, 3, 10, 200, 30)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFileBytes(dir.File(c.name), c.data);
        Bitmap target;
        std::string reason;
        ASSERT_FALSE(LoadPicture(target, dir.File(c.name), nullptr, &reason))
            << c.name << ": " << reason;
        EXPECT_EQ(target.Width(), 6) << c.name;
        EXPECT_EQ(target.Height(), 3) << c.name;
        // The last column of the bottom row, which shows errors in row length or row order that
        // reach the corner; both formats are lossless, so the tolerance is 0.
        ExpectColourNear(target, 5, 2, {10, 200, 30}, 0, c.name);
    }
}

// A PNG file that ends before its image data leaves the PNG reader's target untouched; the
// loader must not let the previous picture through.
TEST(LoadPicture, PngWithoutImageDataLeavesNoOldPicture) {
    TempDir dir;
    Bytes signatureOnly = SolidPng(2, 2, 0, 0, 0);
    // Eight bytes are exactly the PNG signature, without any chunk after it.
    signatureOnly.resize(8);
    for (const Bytes& data : {Bytes{}, signatureOnly}) {
        WriteFileBytes(dir.File("short.png"), data);
        Bitmap target;
        LoadSomething(target, dir);
        // The return value is not checked: the test settles only that the earlier 5 x 4 picture is
        // gone.
        LoadPicture(target, dir.File("short.png"));
        EXPECT_TRUE(target.Empty()) << data.size() << " bytes";
    }
}

TEST(LoadPicture, EveryFailureEmptiesTheTargetAndGivesAReason) {
    TempDir dir;
    Bytes huge = EncodeJpeg(SolidJpeg(8, 8, {1, 2, 3}));
    // Patch the frame header to 65000 x 65000 pixels, far over the pixel limit.
    for (size_t i = 2; i + 8 < huge.size(); ++i) {
        // After the marker come two length bytes and one precision byte, then height at i + 5 and
        // width at i + 7. 0xFDE8 is 65000, under libjpeg's own limit for one side, while the
        // product, 4225000000, does not fit a signed 32-bit integer.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;
            break;
        }
    }
    // The folder must exist before the cases run: one reads it as a picture, another writes a file
    // inside it.
    std::filesystem::create_directories(dir.File("folder.jpg"));
    for (const char* pipe : {"pipe.jpg", "pipe.bmp", "pipe.png"}) {
        // Opening a pipe for reading normally blocks until a writer appears, so a loader that did
        // not check the file type first would hang here, not fail.
        ASSERT_EQ(mkfifo(dir.File(pipe).c_str(), 0600), 0);
    }
    struct Case {
        const char* what;
        std::string name;  // inside dir
        Bytes data;        // not written when empty and `write` is false
        // False for the missing file, the folder and the pipes, which must stay as they were set
        // up. The empty JPEG has no data either but sets it to true, so that a file of zero bytes
        // exists.
        bool write;
        // Searched for anywhere in the reason, so the remaining wording is free to change.
        std::string reasonPart;
    };
    // Several cases hold a valid JPEG under another name, so their refusal can come only from the
    // name. In folder.jpg/inside the dot belongs to the folder and must not count as the file's
    // extension.
    const Case cases[] = {
        {"JPEG data named .bmp", "j.bmp", ColourJpeg(), true, ""},
        {"icon", "i.ico", TinyIcon(), true, ""},
        {"JPEG data named .ico", "j.ico", ColourJpeg(), true, ""},
        {"metafile extension", "m.WMF", ColourJpeg(), true, ""},
        {"no extension", "jpegdata", ColourJpeg(), true, ""},
        {"dot in the folder only", "folder.jpg/inside", ColourJpeg(), true, ""},
        {"GIF", "g.gif", test::TinyGif(), true, ""},
        {"JPEG data named .gif", "j.gif", ColourJpeg(), true, ""},
        {"missing file", "missing.jpg", {}, false, ""},
        {"a folder named .jpg", "folder.jpg", {}, false, ""},
        {"a named pipe without a writer", "pipe.jpg", {}, false, "Not a regular file"},
        {"a named pipe named .bmp", "pipe.bmp", {}, false, "Not a regular file"},
        {"a named pipe named .png", "pipe.png", {}, false, "Not a regular file"},
        {"empty JPEG file", "empty.jpg", {}, true, ""},
        {"PNG data named .jpg", "p.jpg", SolidPng(2, 2, 1, 2, 3), true, "Not a JPEG file"},
        {"JPEG over the pixel limit", "huge.jpg", huge, true, "too large"},
        {"BMP data named .jpg", "b.jpg", SolidBmp(2, 2, 1, 2, 3), true, "Not a JPEG file"},
    };
    for (const Case& c : cases) {
        if (c.write) WriteFileBytes(dir.File(c.name), c.data);
        Bitmap target;
        // Without a picture loaded first, an empty target would prove nothing.
        LoadSomething(target, dir);
        std::string reason;
        EXPECT_TRUE(LoadPicture(target, dir.File(c.name), nullptr, &reason)) << c.what;
        EXPECT_TRUE(target.Empty()) << c.what;
        EXPECT_EQ(target.Width(), 0) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.what << ": " << reason;
        // And without a place for the reason.
        LoadSomething(target, dir);
        EXPECT_TRUE(LoadPicture(target, dir.File(c.name))) << c.what;
        EXPECT_TRUE(target.Empty()) << c.what;
    }
}

}  // namespace
}  // namespace zorvik
