// SPDX-License-Identifier: MIT
#include "platform/Dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DibWriter.h"
#include "platform/BmpReader.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::DibHeader;
using test::DibLayout;

// Colours a packed 16-bit pixel keeps exactly (0 and 255 per channel) and a richer set.
const std::vector<TColor> kCornerColours = {clBlack,
                                            clRed,
                                            clLime,
                                            clBlue,
                                            RGBColor(255, 255, 0),
                                            RGBColor(0, 255, 255),
                                            RGBColor(255, 0, 255),
                                            clWhite};
// Sixteen different colours, enough for a full 4-bit palette. At i = 15 the channels are 255, 60
// and 108, so none of the casts wraps.
std::vector<TColor> RichColours() {
    std::vector<TColor> c;
    for (int i = 0; i < 16; ++i)
        c.push_back(RGBColor(static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 13),
                             static_cast<uint8_t>(i * 7 + 3)));
    return c;
}

// Gives a repeatable index from 0 to n - 1 for coordinates that are not negative. The x * y term
// gives each row its own step, so swapped or shifted rows are noticed. With n = 16, x = 2 and y =
// 1 it is 6 + 5 + 2 = 13.
int PatternIndex(int x, int y, int n) { return (x * 3 + y * 5 + x * y) % n; }

// The 24-bit picture every variant must decode to, and the same picture in the variant's own
// pixel format (a palette bitmap for 1, 4 and 8 bits).
struct Fixture {
    Bitmap reference;
    Bitmap source;
};

// Draws the same pattern into both bitmaps, so each pixel of the reference has a known counterpart
// in the source. For 16 and 32 bits the source is a 24-bit bitmap, and WriteDib packs its colours
// into the wider or narrower pixel.
Fixture MakeFixture(int w, int h, int bits) {
    const std::vector<TColor> colours = bits == 16 ? kCornerColours : RichColours();
    // One bit can index two colours only; the other depths use the whole list, so an 8-bit fixture
    // has 16 palette entries and not 256.
    const int n = bits == 1 ? 2 : static_cast<int>(colours.size());
    Fixture f{Bitmap(w, h, 24), Bitmap(w, h, bits <= 8 ? bits : 24)};
    if (bits <= 8) {
        std::vector<RGBQuad> palette;
        for (int i = 0; i < n; ++i)
            palette.push_back({GetBValue(colours[static_cast<size_t>(i)]),
                               GetGValue(colours[static_cast<size_t>(i)]),
                               GetRValue(colours[static_cast<size_t>(i)]), 0});
        f.source.SetPalette(palette);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = PatternIndex(x, y, n);
            const TColor c = colours[static_cast<size_t>(i)];
            uint8_t* p = f.reference.ScanLine(y) + 3 * x;
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
            uint8_t* row = f.source.ScanLine(y);
            // The leftmost pixel is the top bit: x = 10 goes to byte 1, shifted left by 5. The
            // pixels are ORed in, which needs rows that start at zero.
            if (bits == 1) row[x / 8] = static_cast<uint8_t>(row[x / 8] | (i << (7 - x % 8)));
            // The even pixel of a pair takes the high half of the byte and the odd one the low
            // half.
            if (bits == 4) row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 ? i : i << 4));
            if (bits == 8) row[x] = static_cast<uint8_t>(i);
            if (bits > 8) std::memcpy(f.source.ScanLine(y) + 3 * x, p, 3);
        }
    return f;
}

// The sizes are checked first, so the loops never ask the reference for a pixel it lacks. A failed
// ASSERT leaves only this helper, at the first wrong pixel; the calling test goes on with its next
// check.
void ExpectPixels(const Bitmap& got, const Bitmap& reference, const std::string& what) {
    ASSERT_EQ(got.Width(), reference.Width()) << what;
    ASSERT_EQ(got.Height(), reference.Height()) << what;
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            ASSERT_EQ(got.PixelColor(x, y), reference.PixelColor(x, y))
                << what << " at " << x << "," << y;
}

struct Variant {
    const char* name;
    DibLayout layout;
    // Thirteen pixels don't fill whole units at the small depths: 1 bit needs 2 bytes of a 4-byte
    // row, 4 bits need 7 of 8, and 24 bits need 39 of 40. Padding and half-used bytes are
    // therefore part of the test.
    int width = 13;
    int height = 7;
};

std::vector<Variant> Variants() {
    using test::kBitfields, test::kRgb, test::kRle4, test::kRle8;
    // The layout fields are header, bit count, compression, top-down flag, masks for red, green
    // and blue, and colour count. In the 600 pixel case no two neighbours in a row match, so the
    // writer splits each row into literals of 255, 255 and 90 pixels.
    return {
        {"core 1", {DibHeader::Core, 1}},
        {"core 4", {DibHeader::Core, 4}},
        {"core 8", {DibHeader::Core, 8}},
        {"core 24", {DibHeader::Core, 24}},
        {"info 1", {DibHeader::Info, 1}},
        {"info 1 top-down", {DibHeader::Info, 1, kRgb, true}},
        {"info 4", {DibHeader::Info, 4}},
        {"info 8", {DibHeader::Info, 8}},
        {"info 8 short table", {DibHeader::Info, 8, kRgb, false, {}, 16}},
        {"info 16 555", {DibHeader::Info, 16}},
        {"info 16 565", {DibHeader::Info, 16, kBitfields, false, {0xF800, 0x7E0, 0x1F}}},
        {"info 24", {DibHeader::Info, 24}},
        {"info 24 top-down", {DibHeader::Info, 24, kRgb, true}},
        {"info 32", {DibHeader::Info, 32}},
        {"info 32 fields",
         {DibHeader::Info, 32, kBitfields, false, {0xFF000000, 0xFF0000, 0xFF00}}},
        {"info 32 ten-bit fields",
         {DibHeader::Info, 32, kBitfields, true, {0x3FF00000, 0xFFC00, 0x3FF}}},
        {"v4 16 565", {DibHeader::V4, 16, kBitfields, false, {0xF800, 0x7E0, 0x1F}}},
        {"v4 24 top-down", {DibHeader::V4, 24, kRgb, true}},
        {"v5 8", {DibHeader::V5, 8}},
        {"v5 32 fields", {DibHeader::V5, 32, kBitfields, false, {0xFF, 0xFF00, 0xFF0000}}},
        {"info rle8", {DibHeader::Info, 8, kRle8}},
        {"info rle8 long runs", {DibHeader::Info, 8, kRle8}, 600, 3},
        {"info rle4", {DibHeader::Info, 4, kRle4}},
        {"v5 rle4 odd width", {DibHeader::V5, 4, kRle4}, 31, 4},
    };
}

TEST(DibTest, EveryVariantDecodesToTheReferencePixels) {
    for (const Variant& v : Variants()) {
        const Fixture f = MakeFixture(v.width, v.height, v.layout.bitCount);
        // Each variant is decoded by two routes, straight from header and pixel data and from a
        // whole BMP file in memory, and both must give the reference.
        const test::Dib dib = test::WriteDib(f.source, v.layout);
        const Bitmap fromDib = DibToBitmap(dib.info, dib.bits);
        const Bitmap fromFile = ReadBmpMemory(test::WriteBmpFile(dib));
        const int bits = v.layout.bitCount;
        // Palette depths and 24 bits keep their bit count, while 16 and 32 bits are expected to
        // decode to 24. Hence To24 before the pixels are compared.
        EXPECT_EQ(fromDib.BitCount(), bits <= 8 || bits == 24 ? bits : 24) << v.name;
        ExpectPixels(fromDib.To24(), f.reference, v.name);
        ExpectPixels(fromFile.To24(), f.reference, std::string(v.name) + " (file)");
    }
}

TEST(DibTest, RunLengthEscapesMoveAndEndThePicture) {
    struct Case {
        const char* name;
        int bits;
        int width;
        // Rows are coded from the bottom up. In the first case {2, 5} sets two pixels of the
        // bottom row to 5, {0, 2, 1, 1} moves one right and one up to x = 3 in the middle row, {1,
        // 7} sets that pixel to 7, and {0, 1} ends the picture. Pixels that are skipped keep index
        // 0.
        std::vector<uint8_t> data;
        // The length also fixes the height, so it must be a multiple of the width: 12 indexes at
        // width 4 make 3 rows.
        std::vector<int> indexes;
    };
    // indexes: the pixels top row first.
    for (const Case& c : std::vector<Case>{
             {"delta then end",
              8,
              4,
              {2, 5, 0, 2, 1, 1, 1, 7, 0, 1},
              {0, 0, 0, 0, 0, 0, 0, 7, 5, 5, 0, 0}},
             {"literal of odd length",
              4,
              5,
              {0, 3, 0x12, 0x30, 2, 0x45, 0, 1},
              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}},
             {"runs past the row end are dropped",
              8,
              3,
              {9, 2, 0, 0, 1, 3},
              {0, 0, 0, 3, 0, 0, 2, 2, 2}},
             {"no end mark", 8, 2, {2, 1}, {0, 0, 0, 0, 1, 1}},
             {"delta off the picture", 8, 2, {0, 2, 200, 200, 2, 1, 0, 1}, {0, 0, 0, 0, 0, 0}}}) {
        // A 40-byte header and room for 16 colours of four bytes. The colours stay zero because
        // only indexes are compared.
        std::vector<uint8_t> info(40 + 16 * 4, 0);
        test::PutU32(info, 0, 40);
        test::PutU32(info, 4, static_cast<uint32_t>(c.width));
        test::PutU32(info, 8,
                     static_cast<uint32_t>(c.indexes.size()) / static_cast<uint32_t>(c.width));
        test::PutU16(info, 12, 1);
        test::PutU16(info, 14, static_cast<uint32_t>(c.bits));
        test::PutU32(info, 16, c.bits == 8 ? test::kRle8 : test::kRle4);
        // The colour count must agree with the 16 entries above; a zero would stand for a full
        // table of 256 at 8 bits.
        test::PutU32(info, 32, 16);
        const Bitmap b = DibToBitmap(info, c.data);
        for (size_t i = 0; i < c.indexes.size(); ++i)
            EXPECT_EQ(b.PixelIndex(static_cast<int>(i) % c.width, static_cast<int>(i) / c.width),
                      c.indexes[i])
                << c.name << " pixel " << i;
    }
}

// A 13 by 7 file with a 40-byte header, which the tests below then damage. With 8 bits and no
// compression its table has 256 entries and its pixel data 7 rows of 16 bytes.
std::vector<uint8_t> ValidBmp(int bits, uint32_t compression = test::kRgb) {
    const Fixture f = MakeFixture(13, 7, bits);
    return test::WriteBmpFile(test::WriteDib(f.source, {DibHeader::Info, bits, compression}));
}

TEST(DibTest, LyingHeadersRaiseErrors) {
    // Overwrites 2 or 4 bytes at an offset from the start of the file, low byte first, leaving the
    // rest valid. A case with two patches keeps or makes the other field fit the lie being told.
    struct Patch {
        size_t at;
        int size;
        uint32_t value;
    };
    struct Case {
        const char* name;
        std::vector<Patch> patches;
    };
    const size_t h = 14;  // the DIB header starts after the file header
    // Sizes are chosen close to what the file holds: 8 rows need 128 bytes where 112 are stored,
    // and 300 colours exceed the 256 there is room for. The very large values test the arithmetic
    // as well, since 70000 * 70000 no longer fits in 32 bits.
    for (const Case& c : std::vector<Case>{
             {"not BM", {{0, 2, 0x5842}}},
             {"pixel offset past the end", {{10, 4, 0x7FFFFFFF}}},
             {"pixel offset inside the header", {{10, 4, 20}}},
             {"unknown header size", {{h, 4, 99}}},
             {"header larger than the file", {{h, 4, 124}, {10, 4, 14 + 124}}},
             {"zero width", {{h + 4, 4, 0}}},
             {"negative width", {{h + 4, 4, 0xFFFFFFF0}}},
             {"zero height", {{h + 8, 4, 0}}},
             {"most negative height", {{h + 8, 4, 0x80000000}}},
             {"taller than the data", {{h + 8, 4, 8}}},
             {"over the pixel limit", {{h + 4, 4, 70000}, {h + 8, 4, 70000}}},
             {"row arithmetic overflow", {{h + 4, 4, 0x7FFFFFFF}, {h + 8, 4, 0x7FFFFFFF}}},
             {"zero bits", {{h + 14, 2, 0}}},
             {"3 bits", {{h + 14, 2, 3}}},
             {"64 bits", {{h + 14, 2, 64}}},
             {"rle8 with 4 bits", {{h + 14, 2, 4}, {h + 16, 4, 1}}},
             {"jpeg compression", {{h + 16, 4, 4}}},
             {"bit fields on 8 bits", {{h + 16, 4, 3}}},
             {"colour table larger than its room", {{h + 32, 4, 300}}},
             {"colour table count near 2^32", {{h + 32, 4, 0xFFFFFFFF}}}}) {
        // Built anew for each case so that patches don't add up.
        std::vector<uint8_t> file = ValidBmp(8);
        for (const Patch& p : c.patches) {
            if (p.size == 2)
                test::PutU16(file, p.at, p.value);
            else
                test::PutU32(file, p.at, p.value);
        }
        EXPECT_THROW(ReadBmpMemory(file), EInvalidGraphic) << c.name;
    }
    // Run-length data shorter than the header says, and a top-down run-length picture.
    std::vector<uint8_t> rle = ValidBmp(8, test::kRle8);
    // The image size field now claims the length of the whole file, though the headers and the
    // colour table take up part of it.
    test::PutU32(rle, h + 20, static_cast<uint32_t>(rle.size()));
    EXPECT_THROW(ReadBmpMemory(rle), EInvalidGraphic);
    rle = ValidBmp(8, test::kRle8);
    // Still seven rows, but a negative height marks them as stored from the top, which is refused
    // for run-length data.
    test::PutU32(rle, h + 8, static_cast<uint32_t>(-7));
    EXPECT_THROW(ReadBmpMemory(rle), EInvalidGraphic);
}

TEST(DibTest, EveryTruncationOfAnUncompressedFileIsAnError) {
    for (int bits : {1, 8, 16, 24, 32}) {
        const std::vector<uint8_t> file = ValidBmp(bits);
        // The loop runs from an empty file to one that lacks just its last byte. At 8 bits that
        // byte is row padding, and leaving it out must still be an error.
        for (size_t n = 0; n < file.size(); ++n) {
            const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
            EXPECT_THROW(ReadBmpMemory(cut), EInvalidGraphic) << bits << " bits cut to " << n;
        }
    }
    // Cut run-length data decodes what is there, or is refused; it never reads past the end.
    const std::vector<uint8_t> rle = ValidBmp(4, test::kRle4);
    for (size_t n = 0; n < rle.size(); ++n) {
        std::vector<uint8_t> cut(rle.begin(), rle.begin() + static_cast<ptrdiff_t>(n));
        // The image size field lies at 54 - 20 = 34, inside the 54 header bytes. Clearing it lets
        // the cut data reach the decoder instead of being refused for its stated length. Shorter
        // cuts are left alone, as PutU32 throws when it writes past the end.
        if (n > 14 + 40) test::PutU32(cut, 14 + 20, 0);  // no size claim beyond the data
        try {
            (void)ReadBmpMemory(cut);
        } catch (const EInvalidGraphic&) {
        }
    }
}

TEST(DibTest, FilesAreReadFromDiskWithClearErrors) {
    test::TempDir dir;
    const Fixture f = MakeFixture(13, 7, 24);
    test::WriteFileBytes(dir.File("a.bmp"), test::WriteBmpFile(test::WriteDib(f.source, {})));
    ExpectPixels(ReadBmpFile(dir.File("a.bmp")), f.reference, "file");
    EXPECT_THROW(ReadBmpFile(dir.File("missing.bmp")), EFileError);
    // The signature is right, but the text has 13 bytes, one fewer than the 14-byte file header.
    test::WriteFileText(dir.File("bad.bmp"), "BM not really");
    try {
        // Caught by hand because the message is checked too: it must name the file that could not
        // be read.
        ReadBmpFile(dir.File("bad.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("bad.bmp"), std::string::npos) << e.what();
    }
}

// A plug-in's 32-bit BI_RGB answer carries straight alpha in its fourth byte (a BMP file's does
// not); an alpha of zeros everywhere is an unused byte and the picture stays opaque 24-bit.
TEST(DibTest, TheFourthByteOfAPluginAnswerIsAlpha) {
    struct Case {
        const char* name;
        std::vector<uint8_t> alphas;  // of the two pixels
        TRgb32Byte fourthByte;
        // A result of 32 means the alpha was kept. One pixel with a nonzero alpha is enough, so
        // {0, 128} stays 32-bit and the zero remains zero.
        int bitCount;
    };
    for (const Case& c : std::vector<Case>{{"alpha", {0, 128}, TRgb32Byte::Alpha, 32},
                                           {"alpha of zeros", {0, 0}, TRgb32Byte::Alpha, 24},
                                           {"opaque alpha", {255, 255}, TRgb32Byte::Alpha, 32},
                                           {"unused byte", {0, 128}, TRgb32Byte::Unused, 24}}) {
        std::vector<uint8_t> info(40, 0);
        test::PutU32(info, 0, 40);
        test::PutU32(info, 4, 2);
        test::PutU32(info, 8, 1);
        test::PutU16(info, 12, 1);
        test::PutU16(info, 14, 32);
        // Two pixels in blue, green, red, fourth byte order, so the second one reads as red 60,
        // green 50, blue 40.
        const std::vector<uint8_t> bits{10, 20, 30, c.alphas[0], 40, 50, 60, c.alphas[1]};
        const Bitmap b = DibToBitmap(info, bits, c.fourthByte);
        ASSERT_EQ(b.BitCount(), c.bitCount) << c.name;
        EXPECT_EQ(b.PixelColor(1, 0), RGBColor(60, 50, 40)) << c.name;
        if (c.bitCount == 32) {
            EXPECT_EQ(b.ScanLine(0)[3], c.alphas[0]) << c.name;
            EXPECT_EQ(b.ScanLine(0)[7], c.alphas[1]) << c.name;
        }
    }
}

// Where a header with BI_ALPHABITFIELDS keeps its alpha mask: after the three colour masks that
// follow a plain 40-byte header, inside a header from 56 bytes on, and nowhere in a 52-byte
// header, which holds the three colour masks only (the header is read within its own bytes).
TEST(DibTest, AnAlphaMaskIsReadOnlyWhereTheHeaderHasOne) {
    struct Case {
        uint32_t size;
        size_t bytes;  // of the information block
        uint32_t alphaMask;
    };
    // The plain 40-byte header is followed by four masks of 4 bytes, 56 in all. The 52-byte block
    // ends right after the blue mask.
    for (const Case& c : {Case{40, 56, 0xFF000000}, Case{52, 52, 0}, Case{56, 56, 0xFF000000}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> info(c.bytes, 0);
        test::PutU32(info, 0, c.size);
        test::PutU32(info, 4, 1);
        test::PutU32(info, 8, 1);
        test::PutU16(info, 12, 1);
        test::PutU16(info, 14, 32);
        test::PutU32(info, 16, kBiAlphaBitfields);
        // The colour masks start at offset 40 in all three cases, whether they follow the header
        // or belong to it.
        test::PutU32(info, 40, 0xFF0000);
        test::PutU32(info, 44, 0xFF00);
        test::PutU32(info, 48, 0xFF);
        // The 52-byte block has no offset 52, and PutU32 would throw there.
        if (c.bytes >= 56) test::PutU32(info, 52, 0xFF000000);
        // The full name is needed because the using declaration above makes plain DibHeader mean
        // the writer's type.
        const zorvik::DibHeader h = ReadDibHeader(info);
        EXPECT_EQ(h.masks[0], 0xFF0000U);
        EXPECT_EQ(h.masks[2], 0xFFU);
        EXPECT_EQ(h.alphaMask, c.alphaMask);
    }
}

}  // namespace
}  // namespace zorvik
