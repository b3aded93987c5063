// SPDX-License-Identifier: MIT
// Sheets of any size between the bounds: the size is checked, and the layout and the bitmap
// follow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FakePictures.h"
#include "SampleFiles.h"
#include "sheets/SheetMaker.h"

namespace zorvik {
namespace {

using test::FakePictures;

TEST(SheetSize, ACustomSizeLaysOutItsOwnCells) {
    // A print-sized sheet of 16 x 12 cells: 3508 / 16 = 219, 2480 / 12 = 206.
    FakePictures fakes;
    StringList names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("/pics/" + std::to_string(i) + ".jpg");
        fakes.Add(names.back(), samples::MakePicture(300 + 20 * i, 200, i));
    }
    TSheetOptions o;
    o.customWidth = 3508;
    o.customHeight = 2480;
    o.divX = 16;
    o.divY = 12;
    o.overlayLabels = true;
    TSheetMaker maker(o, names, fakes.Loader());
    ASSERT_TRUE(maker.ViewOnly(0));
    EXPECT_EQ(maker.Sheet().Width(), 3508);
    EXPECT_EQ(maker.Sheet().Height(), 2480);
    EXPECT_EQ(maker.Layout().Cell(11, 15), (Rect{15 * 219, 11 * 206, 16 * 219 - 1, 12 * 206 - 1}));
}

TEST(SheetSize, CustomSizesWithinTheBoundsAreAccepted) {
    struct Case {
        long long width, height;
        bool ok;
    };
    const Case cases[] = {
        {320, 240, true},   {319, 240, false},    {320, 239, false},     {321, 243, true},
        {3508, 2480, true}, {16384, 16384, true}, {16385, 240, false},   {320, 16385, false},
        {0, 0, false},      {-640, 480, false},   {1LL << 40, 1, false},
    };
    for (const Case& c : cases) {
        const std::string problem = CustomSheetSizeProblem(c.width, c.height);
        EXPECT_EQ(problem.empty(), c.ok) << c.width << "x" << c.height << ": " << problem;
        TSheetOptions o;
        o.customWidth = static_cast<int>(std::clamp<long long>(c.width, -1000000, 1000000));
        o.customHeight = static_cast<int>(c.height);
        o.Clamp();
        // A size that cannot be made falls back to the size list's entry.
        EXPECT_EQ(o.HasCustomSize(), c.ok) << c.width << "x" << c.height;
        EXPECT_EQ(o.SheetWidth(), c.ok ? c.width : 640);
    }
}

}  // namespace
}  // namespace zorvik
