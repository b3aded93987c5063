// SPDX-License-Identifier: MIT
// Bidirectional text: labels and captions in right-to-left scripts, and mixed with left-to-right
// text, are laid out in the order a reader expects (compared by glyph order, not by pixels).
#include "platform/BidiText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/TextRenderer.h"

namespace zorvik {
namespace {

struct RunOrderCase {
    const char* name;
    std::vector<uint8_t> levels;
    std::vector<size_t> visual;
};

void PrintTo(const RunOrderCase& c, std::ostream* os) { *os << c.name; }

class VisualRunOrderTest : public testing::TestWithParam<RunOrderCase> {};

TEST_P(VisualRunOrderTest, ReversesEveryStretchAtOrAboveEachOddLevel) {
    EXPECT_EQ(VisualRunOrder(GetParam().levels), GetParam().visual);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisualRunOrderTest,
    testing::Values(RunOrderCase{"Empty", {}, {}},
                    RunOrderCase{"AllLeftToRight", {0, 0, 0}, {0, 1, 2}},
                    RunOrderCase{"RightToLeftInside", {0, 1, 1, 0}, {0, 2, 1, 3}},
                    RunOrderCase{"NumberInRightToLeft", {1, 2, 1}, {2, 1, 0}},
                    RunOrderCase{"NestedInLeftToRight", {0, 1, 2, 1, 0}, {0, 3, 2, 1, 4}},
                    RunOrderCase{"TwoNumbersInRightToLeft", {1, 2, 1, 2}, {3, 2, 1, 0}}),
    [](const testing::TestParamInfo<RunOrderCase>& p) { return std::string(p.param.name); });

TEST(BidiLevels, ParagraphDirectionFromTheFirstStrongCharacter) {
    EXPECT_EQ(BidiLevels(U"ab"), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(BidiLevels(U"\u05e9\u05dc"), (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(BidiLevels(U"12"), (std::vector<uint8_t>{0, 0}));  // no strong character
    EXPECT_EQ(BidiLevels(U"\u05e9 12"), (std::vector<uint8_t>{1, 1, 2, 2}));
    EXPECT_TRUE(BidiLevels(U"").empty());
}

struct LayoutCase {
    const char* name;
    std::string text;
    std::vector<size_t> clusters;  // byte offsets of the glyphs, left to right
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LabelLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LabelLayoutTest, GlyphsInVisualOrder) {
    EXPECT_EQ(GlyphClusters(DefaultLabelFont(), GetParam().text), GetParam().clusters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelLayoutTest,
    testing::Values(LayoutCase{"Latin", "abc.jpg", {0, 1, 2, 3, 4, 5, 6}},
                    // Right-to-left paragraph: the Hebrew word on the right, the number and the
                    // extension to its left, each read left to right.
                    LayoutCase{"Hebrew",
                               "\u05e9\u05dc\u05d5\u05dd 2024.jpg",
                               {14, 15, 16, 13, 9, 10, 11, 12, 8, 6, 4, 2, 0}},
                    LayoutCase{"Arabic", "\u0645\u0631\u062d\u0628\u0627", {8, 6, 4, 2, 0}},
                    // Left-to-right paragraph with a Hebrew word inside it.
                    LayoutCase{"LatinWithHebrew",
                               "ab \u05e9\u05dc\u05d5\u05dd cd",
                               {0, 1, 2, 9, 7, 5, 3, 11, 12, 13}}),
    [](const testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zorvik
