// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "sheets/ThumbFit.h"

namespace zorvik {
namespace {

TEST(ThumbFit, FitsWidthOrHeight) {
    struct Case {
        int pw, ph, cw, ch;
        TFitBounds want;
    };
    const Case cases[] = {
        {640, 480, 80, 80, {0, 10, 80, 60}},  // wider: width fitted
        {480, 640, 80, 80, {10, 0, 60, 80}},  // taller: height fitted
        {800, 800, 80, 60, {10, 0, 60, 60}},
        {320, 240, 80, 60, {0, 0, 80, 60}},  // equal ratio: height branch
        {1000, 3, 80, 80, {0, 40, 80, 0}},   // drawn zero pixels high
        {100, 77, 80, 80, {0, 9, 80, 61}},   // remainders truncated
        {1600, 1200, 100, 75, {0, 0, 100, 75}},
        {3, 1000, 40, 30, {20, 0, 0, 30}},
        // The ratios differ in double precision but are equal in single precision: the height
        // branch is taken (in double the width branch would give a height of 59).
        {40000001, 30000000, 80, 60, {0, 0, 80, 60}},
    };
    for (const Case& c : cases) {
        TFitBounds b{-1, -1, -1, -1};
        ASSERT_TRUE(FitPicture(c.pw, c.ph, c.cw, c.ch, b));
        EXPECT_EQ(b, c.want) << c.pw << "x" << c.ph << " in " << c.cw << "x" << c.ch << ": got "
                             << b.left << "," << b.top << "," << b.width << "," << b.height;
    }
}

TEST(ThumbFit, EmptyPictureKeepsThePreviousPlacement) {
    const TFitBounds previous{3, 4, 50, 60};
    for (auto [pw, ph] : {std::pair{0, 0}, std::pair{0, 10}, std::pair{10, 0}}) {
        TFitBounds b = previous;
        EXPECT_FALSE(FitPicture(pw, ph, 80, 80, b));
        EXPECT_EQ(b, previous);
    }
}

}  // namespace
}  // namespace zorvik
