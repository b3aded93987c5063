// SPDX-License-Identifier: MIT
// The list in a new order: moved entries, and the four sorts of the Image List menu.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "picturelist/ListOrder.h"
#include "picturelist/PictureList.h"
#include "platform/NaturalOrder.h"
#include "platform/PictureTags.h"
#include "support/JpegFixtures.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;

// A list of the names, with the entries at the selected positions selected and current the
// current entry.
TPictureList ListOf(const std::vector<std::string>& names, const std::vector<int>& selected,
                    int current) {
    TPictureList list;
    for (const std::string& n : names) list.Add(n);
    for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, false);
    for (int i : selected) list.SetSelected(i, true);
    list.SetItemIndex(current);
    return list;
}

TEST(ListOrderTest, MovingSelectedEntriesOnePlace) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        int step;
        bool moved;
        std::string order;  // one letter per entry, after the move
    } cases[] = {
        {"one up", {2}, -1, true, "acbde"},
        {"one down", {2}, 1, true, "abdce"},
        {"a block moves as one", {1, 2}, -1, true, "bcade"},
        {"apart, each one place", {1, 3}, 1, true, "acbed"},
        {"at the top stays", {0}, -1, false, "abcde"},
        {"pressed against the top stays", {0, 1, 3}, -1, true, "abdce"},
        {"at the bottom stays", {3, 4}, 1, false, "abcde"},
        {"nothing selected", {}, 1, false, "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPictureList list = ListOf({"a", "b", "c", "d", "e"}, c.selected, 2);
        EXPECT_EQ(list.MoveSelected(c.step), c.moved);
        std::string order;
        for (const std::string& n : list.Items()) order += n;
        EXPECT_EQ(order, c.order);
        // The selection and the current entry went with their names.
        for (int i : c.selected) {
            const std::string name(1, static_cast<char>('a' + i));
            EXPECT_TRUE(list.Selected(list.IndexOf(name))) << name;
        }
        EXPECT_EQ(list.SelCount(), static_cast<int>(c.selected.size()));
        EXPECT_EQ(list.CurrentItem(), "c");
    }
    TPictureList list = ListOf({"a", "b"}, {0}, 0);
    EXPECT_THROW(list.MoveSelected(2), std::invalid_argument);
    EXPECT_THROW(list.Reorder({0}), std::invalid_argument);
    EXPECT_THROW(list.Reorder({1, 1}), std::invalid_argument);
    EXPECT_THROW(list.Reorder({0, 2}), std::invalid_argument);
    list.Reorder({1, 0});
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_TRUE(list.Selected(1));
    EXPECT_FALSE(list.Selected(0));
}

TEST(ListOrderTest, NaturalOrderComparesRunsOfDigitsByValue) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"p2", "p10", -1}, {"p10", "p9", 1},
        {"p01", "p1", 0},  {"img007b", "img7a", 1},
        {"a", "b", -1},    {"x99999999999999999999999", "x100000000000000000000000", -1},
        {"p", "p1", -1},   {"Day 2/IMG_1.jpg", "Day 10/IMG_0.jpg", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        const int r = NaturalCompare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    EXPECT_TRUE(NaturalLess("p01", "p1"));  // equal values: byte order
    EXPECT_FALSE(NaturalLess("p1", "p01"));
}

class SortTest : public ::testing::Test {
protected:
    // A file of the given modification time (seconds since the epoch).
    std::string File(const std::string& name, const test::Bytes& bytes, time_t mtime) {
        const std::string path = dir.File(name);
        test::WriteFileBytes(path, bytes);
        const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }
    // The entries' file names, in list order.
    static std::vector<std::string> Leaves(const TPictureList& list) {
        std::vector<std::string> leaves;
        for (const std::string& n : list.Items()) leaves.push_back(n.substr(n.rfind('/') + 1));
        return leaves;
    }
    TempDir dir;
};

// Photos whose Exif dates run against their file times, a picture without a date, and a name
// that is no file.
TEST_F(SortTest, EachOrderOfTheMenu) {
    const test::Bytes jpeg = test::EncodeJpeg(test::SolidJpeg(8, 8, {10, 20, 30}));
    const time_t day = 24 * 3600;
    const time_t base = 1700000000;
    // Taken in 2019 and 2021, copied (file time) the other way round.
    File("p10.jpg",
         test::WithSegment(jpeg, 0xE1,
                           test::ExifSegment(test::ExifBlockWithDate("2019:05:01 10:00:00"))),
         base + 3 * day);
    File("p9.png",
         test::WithPngChunks(test::SolidPng(4, 4, 1, 2, 3),
                             {{"eXIf", test::ExifBlockWithDate("2021:01:01 08:00:00", false)}}),
         base + day);
    // No date: its file time counts, 2023-11-16 in any time zone.
    File("p2.jpg", jpeg, base + 2 * day);
    // A date that is blank (unknown to the camera) counts as none.
    File("p1.jpg",
         test::WithSegment(jpeg, 0xE1,
                           test::ExifSegment(test::ExifBlockWithDate("    :  :     :  :  "))),
         base);
    const std::string gone = dir.File("gone.jpg");

    struct Case {
        TListOrder order;
        std::vector<std::string> leaves;
    } cases[] = {
        {TListOrder::Name, {"gone.jpg", "p1.jpg", "p10.jpg", "p2.jpg", "p9.png"}},
        {TListOrder::Natural, {"gone.jpg", "p1.jpg", "p2.jpg", "p9.png", "p10.jpg"}},
        {TListOrder::DateTaken, {"p10.jpg", "p9.png", "p1.jpg", "p2.jpg", "gone.jpg"}},
        {TListOrder::FileTime, {"p1.jpg", "p9.png", "p2.jpg", "p10.jpg", "gone.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        TPictureList list;
        for (const char* n : {"p9.png", "p2.jpg", "gone.jpg", "p10.jpg", "p1.jpg"})
            list.Add(dir.File(n));
        list.SetSelected(1, false);
        list.SetItemIndex(3);  // p10.jpg
        SortPictureList(list, c.order);
        EXPECT_EQ(Leaves(list), c.leaves);
        EXPECT_EQ(list.CurrentItem(), dir.File("p10.jpg"));
        EXPECT_FALSE(list.Selected(list.IndexOf(dir.File("p2.jpg"))));
        EXPECT_EQ(list.SelCount(), 4);
    }
    EXPECT_EQ(ReadDateTakenFromFile(dir.File("p10.jpg")), "2019:05:01 10:00:00");
    EXPECT_EQ(ReadDateTakenFromFile(dir.File("p9.png")), "2021:01:01 08:00:00");
    EXPECT_EQ(ReadDateTakenFromFile(dir.File("p1.jpg")), "");
    EXPECT_EQ(ReadDateTakenFromFile(gone), "");
}

// Exif blocks that do not hold a date of the right form give none, and never read beyond the
// block.
TEST(DateTakenTest, MalformedDatesAreNone) {
    TempDir dir;
    const test::Bytes jpeg = test::EncodeJpeg(test::SolidJpeg(8, 8, {10, 20, 30}));
    const test::Bytes good = test::ExifBlockWithDate("2020:02:29 23:59:59");
    const auto cut = [&](size_t size) { return test::Bytes(good.begin(), good.begin() + size); };
    test::Bytes wrongType = good;
    wrongType[31] = 7;  // the date's type, UNDEFINED
    test::Bytes farPointer = good;
    farPointer[18] = 0x7F;  // the Exif pointer far beyond the block
    test::Bytes hugeCount = good;
    hugeCount[30] = 0x7F;  // a count of about 2 GB
    const struct {
        const char* what;
        test::Bytes exif;
        std::string date;
    } cases[] = {
        {"good", good, "2020:02:29 23:59:59"},
        {"cut in the date", cut(good.size() - 5), ""},
        {"cut in the directory", cut(30), ""},
        {"not ASCII", wrongType, ""},
        {"pointer beyond the block", farPointer, ""},
        {"huge count", hugeCount, ""},
        {"slashes", test::ExifBlockWithDate("2020/02/29 23:59:59"), ""},
        {"short", test::ExifBlockWithDate("2020:02:29"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File("p.jpg");
        test::WriteFileBytes(file, test::WithSegment(jpeg, 0xE1, test::ExifSegment(c.exif)));
        EXPECT_EQ(ReadDateTakenFromFile(file), c.date);
    }
}

}  // namespace
}  // namespace zorvik
