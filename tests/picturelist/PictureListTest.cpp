// SPDX-License-Identifier: MIT
#include "picturelist/PictureList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik {
namespace {

using Names = std::vector<std::string>;

// Checks an ordered list of unique file names that also keeps a selection and one current entry.
// ListOf builds its list through Add, which leaves entries selected and makes the first one
// current, so the deletion test clears that selection before it sets its own. After a change the
// tests compare the names, the selection count and the current index together, because a removal
// has to keep all three in step.
TPictureList ListOf(const Names& names) {
    TPictureList list;
    for (const std::string& n : names) list.Add(n);
    return list;
}

TEST(PictureList, DuplicatesAreComparedExactly) {
    struct Case {
        const char* name;
        Names added;
        Names expected;
    };
    const Case cases[] = {
        {"same name twice", {"/p/a.jpg", "/p/a.jpg"}, {"/p/a.jpg"}},
        {"letter case differs: two files", {"/p/A.JPG", "/p/a.jpg"}, {"/p/A.JPG", "/p/a.jpg"}},
        {"order kept, repeat dropped",
         {"/z.png", "/a.png", "/z.png", "/m.bmp"},
         {"/z.png", "/a.png", "/m.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list;
        int appended = 0;
        for (const std::string& n : c.added) appended += list.Add(n) ? 1 : 0;
        EXPECT_EQ(list.Items(), c.expected);
        EXPECT_EQ(appended, static_cast<int>(c.expected.size()));
        EXPECT_EQ(list.SelCount(), list.Count());  // every added entry is selected
        EXPECT_EQ(list.ItemIndex(), 0);
    }
}

TEST(PictureList, DeleteSelectedKeepsOrderAndMovesTheCurrentEntry) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        int current;
        Names expected;
        std::string expectedCurrent;
    };
    const Names ten = {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
    const Case cases[] = {
        {"3 of 10, current survives",
         {1, 4, 9},
         6,
         {"/0", "/2", "/3", "/5", "/6", "/7", "/8"},
         "/6"},
        {"current removed: next entry takes its place",
         {2, 3, 7},
         3,
         {"/0", "/1", "/4", "/5", "/6", "/8", "/9"},
         "/4"},
        {"current removed at the end: last entry",
         {0, 8, 9},
         9,
         {"/1", "/2", "/3", "/4", "/5", "/6", "/7"},
         "/7"},
        {"everything removed", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, {}, ""},
        {"nothing selected", {}, 2, ten, "/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list = ListOf(ten);
        // Entries arrive selected from Add; without this pass DeleteSelected would remove all ten,
        // whatever the case lists.
        for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, false);
        for (int i : c.selected) list.SetSelected(i, true);
        list.SetItemIndex(c.current);
        EXPECT_EQ(list.DeleteSelected(), static_cast<int>(c.selected.size()));
        EXPECT_EQ(list.Items(), c.expected);
        EXPECT_EQ(list.CurrentItem(), c.expectedCurrent);
        // The index is a position in the shortened list, and -1 once the list is empty. In the
        // first case "/6" stood at 6, but "/1" and "/4" went from before it, so it is now at 4.
        EXPECT_EQ(list.ItemIndex(), c.expected.empty() ? -1 : list.IndexOf(c.expectedCurrent));
        EXPECT_EQ(list.SelCount(), 0);
        // Removed names can be added again.
        if (!c.selected.empty()) {
            EXPECT_TRUE(list.Add(ten[static_cast<size_t>(c.selected[0])]));
        }
    }
}

TEST(PictureList, IndexChecksAndClear) {
    TPictureList list = ListOf({"/a", "/b"});
    // Valid positions run from 0 to Count() - 1, so in a list of two entries 2 is the first one
    // refused.
    EXPECT_THROW(list.Item(2), std::out_of_range);
    EXPECT_THROW(list.SetSelected(-1, true), std::out_of_range);
    EXPECT_THROW(list.SetItemIndex(2), std::out_of_range);
    EXPECT_EQ(list.IndexOf("/b"), 1);
    EXPECT_EQ(list.IndexOf("/c"), -1);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.ItemIndex(), -1);
    // With no current entry, CurrentItem gives an empty name where Item would throw.
    EXPECT_EQ(list.CurrentItem(), "");
    EXPECT_TRUE(list.Add("/a"));
    // The first name added after Clear becomes current again, as in a new list.
    EXPECT_EQ(list.ItemIndex(), 0);
}

}  // namespace
}  // namespace zorvik
