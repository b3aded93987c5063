// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/Errors.h"
#include "sheets/OutputFileName.h"

namespace zorvik {
namespace {

// Checks how a folder, a prefix and a counter become a sheet's file name, and which existing names
// make a number count as taken. No test touches the disk: each hands OutputFileName a predicate
// that answers from a set or a simple rule, so a folder's contents are simulated. OutputFileName
// asks that predicate and returns the lowest free number's name, while SheetFileName only formats
// a number it is given. The later tests cover the ends of the range and the input that must be
// refused.
TEST(OutputFileName, NamesTheFirstFreeCounter) {
    struct Case {
        std::string folder, prefix;
        std::set<std::string> existing;
        std::string want;
    };
    const Case cases[] = {
        {"/out", "THUMB", {}, "/out/THUMB-00000.jpg"},
        {"/out/", "THUMB", {}, "/out/THUMB-00000.jpg"},
        {"/", "ROOT", {}, "/ROOT-00000.jpg"},
        {"/out", "", {}, "/out/-00000.jpg"},
        {"/out", "THUMB", {"/out/THUMB-00000.jpg", "/out/THUMB-00002.jpg"}, "/out/THUMB-00001.jpg"},
        // Only the .jpg name counts: a page of the same stem does not take it.
        {"/out", "THUMB", {"/out/THUMB-00000.html"}, "/out/THUMB-00000.jpg"},
        {"/out", "my pics, 2", {}, "/out/my pics, 2-00000.jpg"},
        // A '/' in the prefix must not lead out of the folder.
        {"/out", "../etc/x", {}, "/out/.._etc_x-00000.jpg"},
    };
    for (const Case& c : cases) {
        auto exists = [&](const std::string& n) { return c.existing.count(n) > 0; };
        EXPECT_EQ(OutputFileName(c.folder, c.prefix, exists), c.want)
            << c.folder << " " << c.prefix;
    }
}

TEST(OutputFileName, WithPagesANumberIsFreeOnlyWhenItsSheetAndPageNamesAre) {
    struct Case {
        std::set<std::string> existing;
        std::string want;
    };
    // In the last row the page takes 0 and the sheet takes 1, so 2 is the answer; the page at 3 is
    // beyond the first gap and plays no part.
    const Case cases[] = {
        {{}, "/o/T-00000.jpg"},
        {{"/o/T-00000.html"}, "/o/T-00001.jpg"},
        {{"/o/T-00000.jpg"}, "/o/T-00001.jpg"},
        {{"/o/T-00000.html", "/o/T-00001.jpg", "/o/T-00003.html"}, "/o/T-00002.jpg"},
    };
    for (const Case& c : cases) {
        auto exists = [&](const std::string& n) { return c.existing.count(n) > 0; };
        EXPECT_EQ(OutputFileName("/o", "T", exists, true), c.want) << c.want;
    }
}

TEST(OutputFileName, ANumberIsFreeOnlyWhenNoFormatTakesIt) {
    struct Case {
        TSheetFormat format;
        bool withPage;
        std::set<std::string> existing;
        std::string want;
    };
    // Both formats share one run of numbers: in the third row the .png takes 0 and the .jpg takes
    // 1, so a JPEG sheet gets 2. A page blocks a number only when withPage is set, as rows four
    // and five show, and the extension is compared with its case.
    const Case cases[] = {
        {TSheetFormat::Png, false, {}, "/o/T-00000.png"},
        {TSheetFormat::Png, false, {"/o/T-00000.jpg"}, "/o/T-00001.png"},
        {TSheetFormat::Jpeg, false, {"/o/T-00000.png", "/o/T-00001.jpg"}, "/o/T-00002.jpg"},
        {TSheetFormat::Png, false, {"/o/T-00000.html"}, "/o/T-00000.png"},
        {TSheetFormat::Png, true, {"/o/T-00000.html", "/o/T-00001.png"}, "/o/T-00002.png"},
        // Another extension is no sheet of ours.
        {TSheetFormat::Jpeg, false, {"/o/T-00000.jpeg", "/o/T-00000.PNG"}, "/o/T-00000.jpg"},
    };
    for (const Case& c : cases) {
        auto exists = [&](const std::string& n) { return c.existing.count(n) > 0; };
        EXPECT_EQ(OutputFileName("/o", "T", exists, c.withPage, c.format), c.want) << c.want;
    }
    // Five digits are a minimum width, so a larger number is written out whole and not cut.
    EXPECT_EQ(SheetFileName("/o", "T", 100000, TSheetFormat::Png), "/o/T-100000.png");
}

TEST(OutputFileName, FillsGapsThenCountsOn) {
    // THUMB-00000 and THUMB-00002 exist; three sheets take 00001, 00003, 00004.
    std::set<std::string> existing{"/o/THUMB-00000.jpg", "/o/THUMB-00002.jpg"};
    auto exists = [&](const std::string& n) { return existing.count(n) > 0; };
    std::vector<std::string> written;
    for (int sheet = 0; sheet < 3; ++sheet) {
        written.push_back(OutputFileName("/o", "THUMB", exists));
        // Stands in for writing the sheet. The predicate holds the set by reference and sees the
        // new name; without this, each round would return 00001 again.
        existing.insert(written.back());
    }
    EXPECT_EQ(written, (std::vector<std::string>{"/o/THUMB-00001.jpg", "/o/THUMB-00003.jpg",
                                                 "/o/THUMB-00004.jpg"}));
}

TEST(OutputFileName, SixDigitCountersAndEmptyFolder) {
    EXPECT_EQ(SheetFileName("/o", "THUMB", 99999), "/o/THUMB-99999.jpg");
    EXPECT_EQ(SheetFileName("/o", "THUMB", 100000), "/o/THUMB-100000.jpg");
    // "/o/THUMB-00000.jpg" has 18 characters (3 + 5 + 1 + 5 + 4), so this rule takes 0 to 99999
    // and leaves 100000, whose name has 19.
    auto everyFiveDigitNameTaken = [](const std::string& n) { return n.size() == 18; };
    EXPECT_EQ(OutputFileName("/o", "THUMB", everyFiveDigitNameTaken), "/o/THUMB-100000.jpg");
    // The predicate calls every name free, so only the empty folder can cause the error.
    EXPECT_THROW(OutputFileName("", "THUMB", [](const std::string&) { return false; }), Exception);
}

TEST(OutputFileName, TheSearchEndsWhenTheCounterRunsOut) {
    // Every name taken (as a name cut short at a NUL would look): an error, not a search on
    // towards 2^31.
    long calls = 0;
    auto everyNameTaken = [&](const std::string&) {
        // A brake for a search that runs on; twice the limit leaves room for two questions per
        // number.
        if (++calls > 2L * kSheetNumberLimit) throw std::logic_error("search did not stop");
        return true;
    };
    EXPECT_THROW(OutputFileName("/o", "THUMB", everyNameTaken), Exception);
    // One taken name is enough to rule a number out, so the search asks once per number and stops
    // at the limit.
    EXPECT_EQ(calls, kSheetNumberLimit);
    // The last number is still handed out (its names in every format free).
    auto allButTheLast = [](const std::string& n) {
        return n != "/o/T-999999.jpg" && n != "/o/T-999999.png";
    };
    EXPECT_EQ(OutputFileName("/o", "T", allButTheLast), "/o/T-999999.jpg");
    // A NUL would make the name test and the write see another file.
    auto none = [](const std::string&) { return false; };
    // The explicit length 5 keeps the NUL and what follows it; built from the bare literal, the
    // string would end at "ab".
    EXPECT_THROW(OutputFileName("/o", std::string("ab\0cd", 5), none), Exception);
    EXPECT_THROW(OutputFileName(std::string("/o\0/p", 5), "T", none), Exception);
}

}  // namespace
}  // namespace zorvik
