// SPDX-License-Identifier: MIT
// Every colour type and depth into the bitmap: format, palette, pixels, alpha; Adam7 decoding.
#include <gtest/gtest.h>

#include "png/PngCheck.h"

namespace zorvik::test {
namespace {

// Each test encodes a small picture with the PngWriter helpers, decodes it with TGLDPNG and
// compares the resulting bitmap with the samples that went in. The samples are the reference, so
// no image files are needed. The parameterised tests take their rows from a table and leave the
// pixel comparison to ExpectPicture, adding checks it doesn't make, such as palette colours. The
// byte tests spell out input and output by hand, which pins the storage layout independently of
// the picture generator.
struct ConversionCase {
    int colorType;
    int depth;
    int bitCount;     // of the bitmap
    int paletteSize;  // gray levels, or the PLTE entries given
    int srcBitCount;  // reported bits per pixel
};

std::string CaseName(const ConversionCase& c) {
    return "Type" + std::to_string(c.colorType) + "_Depth" + std::to_string(c.depth);
}
// GoogleTest finds this overload through the argument's namespace and prints the case by name when
// a test fails, instead of dumping its raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << CaseName(c); }

// 2-bit sources land in a 4-bit bitmap but still report 2 bits per pixel, and 16-bit gray lands in
// 8 bits but reports 16. Alpha is left out of the reported size: type 6 at depth 8 gives 24, not
// 32. The last row has 200 entries to cover a palette shorter than its depth allows.
const ConversionCase kConversions[] = {
    {0, 1, 1, 2, 1},     {0, 2, 4, 4, 2},   {0, 4, 4, 16, 4},    {0, 8, 8, 256, 8},
    {0, 16, 8, 256, 16}, {4, 8, 8, 256, 8}, {4, 16, 8, 256, 16}, {2, 8, 24, 0, 24},
    {2, 16, 24, 0, 48},  {6, 8, 24, 0, 24}, {6, 16, 24, 0, 48},  {3, 1, 1, 2, 1},
    {3, 2, 4, 4, 2},     {3, 4, 4, 16, 4},  {3, 8, 8, 200, 8},
};

// Green falls by one per entry, so up to 256 entries stay distinct even after red and blue wrap:
// at i = 100 red is 300, stored as 44.
std::vector<uint8_t> Palette(int entries) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < entries; ++i) {
        rgb.push_back(static_cast<uint8_t>(i * 3));
        rgb.push_back(static_cast<uint8_t>(255 - i));
        rgb.push_back(static_cast<uint8_t>(i * 7));
    }
    return rgb;
}

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheBitmapOfTheTable) {
    const ConversionCase c = GetParam();
    PngPicture p = MakePicture(13, 7, c.depth, c.colorType);
    PngOptions o;
    if (c.colorType == 3) {
        // Keeps each index inside the palette. It matters for the 200-entry row, where sample 230
        // becomes 30; at lower depths the palette covers the full range and nothing changes.
        for (auto& s : p.samples) s = static_cast<uint16_t>(s % c.paletteSize);
        o.palette = Palette(c.paletteSize);
    }
    TGLDPNG png;
    Decode(png, EncodePng(p, o));
    const Bitmap& b = png.Image();
    EXPECT_EQ(b.BitCount(), c.bitCount);
    // Fatal on purpose: the loops below index the decoded palette up to paletteSize.
    ASSERT_EQ(static_cast<int>(b.Palette().size()), c.paletteSize);
    if (c.colorType == 3) {
        // PLTE stores red, green, blue while RGBQuad starts with blue, hence the offsets 2, 1, 0.
        for (int i = 0; i < c.paletteSize; ++i)
            EXPECT_EQ(b.Palette()[i],
                      (RGBQuad{o.palette[3 * i + 2], o.palette[3 * i + 1], o.palette[3 * i], 0}));
    } else if (c.paletteSize > 0) {
        // The division is exact for the sizes in the table: 2, 4, 16 and 256 levels give steps
        // 255, 85, 17 and 1. Four levels are therefore 0, 85, 170 and 255. True colour has size 0
        // and doesn't get here.
        const int step = 255 / (c.paletteSize - 1);
        for (int i = 0; i < c.paletteSize; ++i) {
            const auto level = static_cast<uint8_t>(i * step);
            EXPECT_EQ(b.Palette()[i], (RGBQuad{level, level, level, 0}));
        }
    }
    ExpectPicture(p, png);
    const bool alpha = c.colorType == 4 || c.colorType == 6;
    EXPECT_EQ(png.GetAlphaBitmap() != nullptr, alpha);
    EXPECT_EQ(png.HasAlpha(), alpha);
    EXPECT_FALSE(b.Transparent());
    EXPECT_EQ(png.BitsPerPixel(), c.srcBitCount);
    EXPECT_EQ(png.GrayScale(), c.colorType == 0 || c.colorType == 4);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, Conversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<ConversionCase>& p) {
                             return CaseName(p.param);
                         });

// Byte-exact cases: channel order, 16-bit cut to the high byte, 2-bit pixels widened to nibbles.
TEST(ConversionBytes, StoresTheDocumentedBytes) {
    struct Case {
        int colorType, depth, width;
        std::vector<uint16_t> samples;
        std::vector<uint8_t> row;  // expected start of bitmap row 0
    };
    // The five-pixel row ends in half a byte: the last index 2 goes to the high nibble and the low
    // one is expected to be 0, giving 0x20.
    const Case cases[] = {
        {2, 8, 1, {0x12, 0x34, 0x56}, {0x56, 0x34, 0x12}},
        {2, 16, 1, {0x1234, 0x5678, 0x9ABC}, {0x9A, 0x56, 0x12}},
        {0, 16, 1, {0x12FF}, {0x12}},
        {0, 2, 4, {0, 1, 2, 3}, {0x01, 0x23}},
        {0, 2, 5, {0, 1, 2, 3, 2}, {0x01, 0x23, 0x20}},
        {6, 8, 1, {1, 2, 3, 0}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.colorType << " depth " << c.depth);
        PngPicture p{c.width, 1, c.depth, c.colorType, c.samples};
        TGLDPNG png;
        Decode(png, EncodePng(p));
        const uint8_t* row = png.Image().ScanLine(0);
        // Only as many bytes as the case lists are compared, so whatever follows them in the scan
        // line is not checked.
        EXPECT_EQ(std::vector<uint8_t>(row, row + c.row.size()), c.row);
    }
}

TEST(ConversionBytes, AlphaIsInvertedAndNeverBlended) {
    // The first pixel is fully transparent and must still keep its colour 10, 20, 30. Its alpha 0
    // is expected as 255 in the alpha bitmap, and the second pixel's 255 as 0.
    PngPicture p{2, 1, 8, 6, {10, 20, 30, 0, 40, 50, 60, 255}};
    TGLDPNG png;
    Decode(png, EncodePng(p));
    EXPECT_EQ(png.Image().PixelColor(0, 0), RGBColor(10, 20, 30));
    ASSERT_NE(png.GetAlphaBitmap(), nullptr);
    EXPECT_EQ(png.GetAlphaBitmap()->ScanLine(0)[0], 255);
    EXPECT_EQ(png.GetAlphaBitmap()->ScanLine(0)[1], 0);
    EXPECT_EQ(png.GetAlphaBitmap()->Palette().size(), 256u);
    Bitmap copy;
    EXPECT_TRUE(png.GetAlphaBitmap(copy));
    EXPECT_EQ(copy.Width(), 2);
}

// The same reader object is used twice on purpose: the second picture has no alpha channel, so a
// bitmap found afterwards could only be left from the first.
TEST(ConversionBytes, ANewLoadDropsTheEarlierAlphaOutput) {
    TGLDPNG png;
    Decode(png, EncodePng(MakePicture(3, 3, 8, 6)));
    ASSERT_NE(png.GetAlphaBitmap(), nullptr);
    Decode(png, EncodePng(MakePicture(4, 4, 8, 2)));
    EXPECT_EQ(png.GetAlphaBitmap(), nullptr);
}

// Adam7: the same picture stored interlaced and plainly decodes to the same pixels.
struct InterlaceCase {
    int width, height, depth, colorType;
};

std::string CaseName(const InterlaceCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_Type" +
           std::to_string(c.colorType) + "_Depth" + std::to_string(c.depth);
}
void PrintTo(const InterlaceCase& c, std::ostream* os) { *os << CaseName(c); }

class Interlace : public testing::TestWithParam<InterlaceCase> {};

TEST_P(Interlace, DecodesLikeThePlainPicture) {
    const InterlaceCase c = GetParam();
    PngPicture p = MakePicture(c.width, c.height, c.depth, c.colorType, 7);
    PngOptions o;
    // A full palette of 2^depth entries covers any sample, so the indices need no reduction here.
    if (c.colorType == 3) o.palette = Palette(1 << c.depth);
    // The list has five types and is cycled over rows without restarting at a new pass, so in the
    // interlaced file a pass can begin with a filter that refers to the row above.
    o.filters = {0, 1, 2, 3, 4};
    TGLDPNG plain;
    Decode(plain, EncodePng(p, o));
    o.interlace = true;
    TGLDPNG interlaced;
    Decode(interlaced, EncodePng(p, o));
    EXPECT_EQ(interlaced.Interlace(), 1);
    ExpectPicture(p, plain);
    ExpectPicture(p, interlaced);
    // For palette pictures ExpectPicture compares indices only; this loop compares the colours
    // they lead to.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(interlaced.Image().PixelColor(x, y), plain.Image().PixelColor(x, y));
}

// The small sizes leave passes empty: 1x1 has pixels in the first pass only, 5x1 in passes 1, 2, 4
// and 6, and 1x5 in passes 1, 3, 5 and 7.
INSTANTIATE_TEST_SUITE_P(Sizes, Interlace,
                         testing::Values(InterlaceCase{1, 1, 8, 2}, InterlaceCase{5, 1, 8, 2},
                                         InterlaceCase{1, 5, 8, 0}, InterlaceCase{3, 3, 1, 0},
                                         InterlaceCase{9, 7, 1, 3}, InterlaceCase{11, 13, 2, 3},
                                         InterlaceCase{7, 9, 2, 0}, InterlaceCase{13, 11, 4, 0},
                                         InterlaceCase{17, 6, 8, 3}, InterlaceCase{33, 17, 16, 2},
                                         InterlaceCase{10, 10, 8, 6}, InterlaceCase{6, 10, 16, 6},
                                         InterlaceCase{9, 9, 8, 4}, InterlaceCase{2, 2, 16, 4},
                                         InterlaceCase{8, 8, 16, 0}),
                         [](const testing::TestParamInfo<InterlaceCase>& p) {
                             return CaseName(p.param);
                         });

}  // namespace
}  // namespace zorvik::test
