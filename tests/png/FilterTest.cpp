// SPDX-License-Identifier: MIT
// Row filters: each type at every byte-per-pixel width, mixed per row, and unknown types.
#include <gtest/gtest.h>

#include "png/PngCheck.h"

namespace zorvik::test {
namespace {

// Rows are filtered by the PngWriter helpers, and the decoder must undo that and return the
// original samples. The parameterised test applies one filter type to a whole picture for each
// pixel size, while the later tests build sample values that reach wrap-around and tie cases. The
// last test patches filter bytes into the raw scanlines before compressing them, so the zlib data
// and CRCs stay valid and only the filter type can be refused.
struct FilterCase {
    int colorType, depth;  // bytes per pixel 1 (also sub-byte), 2, 3, 4, 6, 8
};

std::string CaseName(const FilterCase& c) {
    return "Type" + std::to_string(c.colorType) + "_Depth" + std::to_string(c.depth);
}
void PrintTo(const FilterCase& c, std::ostream* os) { *os << CaseName(c); }

class Filters : public testing::TestWithParam<std::tuple<int, FilterCase>> {};

TEST_P(Filters, AreReversed) {
    const auto [filter, c] = GetParam();
    const PngPicture p = MakePicture(21, 6, c.depth, c.colorType, 3);
    PngOptions o;
    // A list of one entry is cycled, so each row gets this type, including row 0, which has no row
    // above.
    o.filters = {static_cast<uint8_t>(filter)};
    TGLDPNG png;
    Decode(png, EncodePng(p, o));
    ExpectPicture(p, png);
}

INSTANTIATE_TEST_SUITE_P(EachType, Filters,
                         testing::Combine(testing::Values(0, 1, 2, 3, 4),
                                          testing::Values(FilterCase{0, 1}, FilterCase{0, 8},
                                                          FilterCase{4, 8}, FilterCase{2, 8},
                                                          FilterCase{6, 8}, FilterCase{2, 16},
                                                          FilterCase{6, 16})),
                         [](const testing::TestParamInfo<std::tuple<int, FilterCase>>& p) {
                             return "Filter" + std::to_string(std::get<0>(p.param)) + "_" +
                                    CaseName(std::get<1>(p.param));
                         });

TEST(Filters, MixedPerRowAndWithExtremeValues) {
    // Saturated samples exercise the modulo-256 sums and Average's full-precision sum.
    PngPicture p = MakePicture(16, 12, 8, 6, 9);
    // A step of 5 over 4 channels moves through them: index 0 is red of pixel 0, 5 green of pixel
    // 1, 10 blue of pixel 2 and 15 alpha of pixel 3. Two neighbours of 255 must average to 255; a
    // sum cut to 8 bits would give 127.
    for (size_t i = 0; i < p.samples.size(); i += 5) p.samples[i] = 255;
    PngOptions o;
    o.filters = {4, 3, 2, 1, 0, 3, 4};
    TGLDPNG png;
    Decode(png, EncodePng(p, o));
    ExpectPicture(p, png);
}

TEST(Filters, PaethTiesPreferLeftThenAbove) {
    // Samples from a few evenly spaced levels make predictor distances tie often.
    for (const int colorType : {0, 2}) {
        // The loop below maps the samples to 0, 10, 20, 30 or 40. With left 0, above 30 and
        // upper-left 20 the estimate is 10, at distances 10, 20 and 10, so left wins the tie. With
        // left 30 and above 0 the distances are 20, 10 and 10, and above wins.
        PngPicture p = MakePicture(23, 9, 8, colorType, 5);
        for (size_t i = 0; i < p.samples.size(); ++i)
            p.samples[i] = static_cast<uint16_t>((p.samples[i] * 7 + i) % 5 * 10);
        PngOptions o;
        o.filters = {4};
        TGLDPNG png;
        Decode(png, EncodePng(p, o));
        ExpectPicture(p, png);
    }
}

TEST(Filters, TypeAboveFourIsAReadError) {
    const PngPicture p = MakePicture(4, 3, 8, 2);
    for (uint8_t type : {5, 6, 255}) {
        std::vector<uint8_t> raw = FilteredData(p, false);
        raw[0] = type;   // filter byte of row 0
        // A row is one filter byte plus 4 pixels of 3 bytes, 13 bytes in total, so row 1 starts at
        // offset 13.
        raw[13] = type;  // and of row 1
        PngFile f;
        f.Signature().IHDR(4, 3, 8, 2).IDAT(Compress(raw)).IEND();
        EXPECT_EQ(DecodeError(f.Bytes()), "Read Image (PNG): Read Error") << int{type};
    }
}

}  // namespace
}  // namespace zorvik::test
