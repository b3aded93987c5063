// SPDX-License-Identifier: MIT
#include "picturelist/ListCommands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zorvik {
namespace {

using Names = std::vector<std::string>;
using test::TempDir;
using test::WriteFileText;

// Runs the commands that add names to a picture list or remove them, and checks both the list
// afterwards and the result they return. Names come in from a file dialog, from clipboard text or
// from dropped files, and each way has its own rules for what is refused, which entry becomes
// current and which folder name is offered as prefix. ListOf fills a list in the order given, and
// expected lists are built as the old entries followed by the new ones. The clipboard test alone
// writes files to disk, in a temporary folder; the others use made-up names.
TPictureList ListOf(const Names& names) {
    TPictureList list;
    for (const std::string& n : names) list.Add(n);
    return list;
}

// Serves both as the list before a command and as the start of the expected list after it. The
// folder /old is fixed because the dialog cases pick names from it again to meet entries already
// listed.
Names Numbered(int count) {
    Names names;
    for (int i = 0; i < count; ++i) names.push_back("/old/" + std::to_string(i) + ".jpg");
    return names;
}

TEST(PictureDialogAdd, EntriesCurrentEntryAndPrefix) {
    struct Case {
        const char* name;
        int existing;  // entries /old/0.jpg ... before the command
        bool accepted;
        std::string folder;
        Names picked;
        bool autoPrefix;
        Names expectedNew;  // appended names in order
        int expectedCurrent;
        // No value means the command offers no prefix, which differs from offering an empty one.
        std::optional<std::string> expectedPrefix;
    };
    // With something added, the first new entry becomes current, and its index is the old count: 5
    // for five entries. With nothing added the last entry does, index 4 of five, or -1 in an empty
    // list. The prefix is the last part of the folder, without a trailing slash, and ROOT for the
    // root itself; it is offered on every accepted dialog with autoPrefix on, even when no name
    // was new.
    const Case cases[] = {
        {"5 entries, 2 added: first new one current",
         5,
         true,
         "/photos/trip",
         {"b.jpg", "a.jpg"},
         true,
         {"/photos/trip/b.jpg", "/photos/trip/a.jpg"},
         5,
         "trip"},
        {"5 entries, nothing new: last entry current, prefix still set",
         5,
         true,
         "/old",
         {"1.jpg", "4.jpg"},
         true,
         {},
         4,
         "old"},
        {"5 entries, Cancel: last entry current, no prefix",
         5,
         false,
         "/photos",
         {"x.jpg"},
         true,
         {},
         4,
         std::nullopt},
        {"empty list, Cancel: no current entry",
         0,
         false,
         "/photos",
         {},
         true,
         {},
         -1,
         std::nullopt},
        {"root folder", 0, true, "/", {"a.jpg"}, true, {"/a.jpg"}, 0, "ROOT"},
        {"folder with a trailing slash is not the root",
         1,
         true,
         "/photos/trip/",
         {"a.jpg", "a.jpg"},
         true,
         {"/photos/trip/a.jpg"},
         1,
         "trip"},
        {"automatic prefix off", 2, true, "/p", {"a.jpg"}, false, {"/p/a.jpg"}, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list = ListOf(Numbered(c.existing));
        // Entry 1 is left unselected so that a command which selected the whole list would give
        // too high a count below.
        if (c.existing > 1) list.SetSelected(1, false);
        const int selectedBefore = list.SelCount();
        const TAddResult r =
            AddFromPictureDialog(list, c.accepted, c.folder, c.picked, c.autoPrefix);
        Names expected = Numbered(c.existing);
        expected.insert(expected.end(), c.expectedNew.begin(), c.expectedNew.end());
        EXPECT_EQ(list.Items(), expected);
        EXPECT_EQ(list.ItemIndex(), c.expectedCurrent);
        EXPECT_EQ(r.added, static_cast<int>(c.expectedNew.size()));
        // The status has one wording for every number, so a single file reads "1 files add" and
        // Cancel reads "0 files add".
        EXPECT_EQ(r.status, std::to_string(r.added) + " files add");
        EXPECT_EQ(r.prefix, c.expectedPrefix);
        // New entries join the selection; nothing is deselected.
        EXPECT_EQ(list.SelCount(), selectedBefore + r.added);
    }
}

// A file URI of a name, every byte but the unreserved ones and '/' escaped, in both letter
// cases of the hex digits.
std::string FileUri(const std::string& name, const char* host = "") {
    std::string uri = std::string("file://") + host;
    const char* digits = "0123456789ABCDEF";
    bool lower = false;
    // The byte must be unsigned: as a signed char, 0xD8 would be negative, which std::isalnum does
    // not accept and which would index before the start of digits.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
            continue;
        }
        uri += '%';
        uri += digits[c >> 4];
        // Only the low digit changes case, by turns: a comma, 0x2C, becomes %2C or %2c depending
        // on how many bytes were escaped before it.
        uri += lower ? static_cast<char>(std::tolower(digits[c & 15])) : digits[c & 15];
        lower = !lower;
    }
    return uri;
}

TEST(ClipboardAdd, WholeLinesUrisAndTheFirstCommaFieldOfOtherLines) {
    TempDir dir;
    const std::string d = dir.Path();
    // The temporary folder's name is not known in advance, so the expected prefix is taken from
    // its path.
    const std::string folderName = std::filesystem::path(d).filename().string();
    const std::string spaced = d + "/with space.jpg";
    const std::string comma = d + "/comma,name.jpg";
    // The name is spelled as UTF-8 bytes. A hex escape runs on over every hex digit after it, so
    // the text following one must not begin with a digit or a letter from a to f.
    const std::string arabic =
        d + "/\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9.jpg";
    const std::string quote = d + "/say \"hi\", twice.png";
    for (const std::string& name : {spaced, comma, arabic, quote}) WriteFileText(name, "x");
    WriteFileText(d + "/table.png", "x");
    WriteFileText(d + "/notes.txt", "x");
    std::filesystem::create_directory(d + "/sub");
    WriteFileText(d + "/sub/deep.bmp", "x");

    struct Case {
        const char* name;
        std::string text;
        Names expectedNew;
        int expectedRefused;
        std::optional<std::string> expectedPrefix;
    };
    // A line is tried whole first, then by its first field, so "table.png,120,80" adds table.png.
    // No mask applies here: notes.txt is taken as well. Lines may end in \n, \r\n or a lone \r. In
    // the row with "with space.jpg,120" the file exists, yet the line is refused, because without
    // quotes the first field stops short of the space. The line of commas there is not counted as
    // refused, but as the last line it leaves no prefix, whereas trailing blank lines do not take
    // one away.
    const Case cases[] = {
        {"quoted name with a space, a table line, a blank line",
         "\"" + spaced + "\"\r\n" + d + "/table.png,120,80\r\n\r\n  " + d + "/notes.txt\n",
         {spaced, d + "/table.png", d + "/notes.txt"},
         0,
         folderName},
        {"names with spaces, commas, quotes and another script are taken whole",
         spaced + "\n" + comma + "\r\n\t" + arabic + "  \r" + quote + "\n",
         {spaced, comma, arabic, quote},
         0,
         folderName},
        {"file URIs are decoded; another host's file is refused",
         FileUri(spaced) + "\n" + FileUri(arabic, "LocalHost") + "\n  " + FileUri(comma) + " \n" +
             FileUri(d + "/table.png", "elsewhere") + "\n" + FileUri(d + "/sub/deep.bmp") + "\n",
         {spaced, arabic, comma, d + "/sub/deep.bmp"},
         1,
         "sub"},
        {"a URI of a missing file, a bad escape and a folder are refused",
         FileUri(d + "/missing.jpg") + "\n" + "file://" + d + "/table%2.png\n" +
             FileUri(d + "/sub") + "\n" + d + "/table.png\n",
         {d + "/table.png"},
         3,
         folderName},
        {"prefix from the last line with a name, even one not added",
         d + "/table.png\n" + d + "/sub/deep.bmp\r" + d + "/sub/missing.jpg\n\n",
         {d + "/table.png", d + "/sub/deep.bmp"},
         1,
         "sub"},
        {"a line naming no file gives its first field; folders and missing files are refused",
         d + "/with space.jpg,120\n" + d + "/sub\n" + d + "/nothing.jpg\n,,,\n",
         {},
         3,
         std::nullopt},
        {"a listed name is not added twice and not refused",
         d + "/table.png\n" + d + "/table.png\n",
         {d + "/table.png"},
         0,
         folderName},
        {"empty clipboard", "", {}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list = ListOf({"/x/first.jpg", "/x/second.jpg"});
        // Makes the last old entry current, so a command that moved to the first new entry, as the
        // dialog does, would be caught.
        list.SetItemIndex(1);
        const TAddResult r = AddFromClipboardText(list, c.text, true);
        Names expected = {"/x/first.jpg", "/x/second.jpg"};
        expected.insert(expected.end(), c.expectedNew.begin(), c.expectedNew.end());
        EXPECT_EQ(list.Items(), expected);
        EXPECT_EQ(r.added, static_cast<int>(c.expectedNew.size()));
        EXPECT_EQ(r.refused, c.expectedRefused);
        EXPECT_EQ(r.prefix, c.expectedPrefix);
        EXPECT_EQ(list.ItemIndex(), 1);  // the current entry does not move
    }

    // The status line: the designed text alone while nothing is refused.
    const struct {
        std::string text;
        const char* status;
    } statuses[] = {
        {d + "/table.png\n", "1 files add"},
        {d + "/table.png\n" + d + "/missing.jpg\n", "1 files add, 1 name refused"},
        {d + "/a.jpg\n" + d + "/b.jpg\n", "0 files add, 2 names refused"},
    };
    // Each text gets an empty list, because table.png occurs twice and a listed name would count
    // as neither added nor refused. Unlike "files", the word "name" does change with the number.
    for (const auto& s : statuses) {
        TPictureList list;
        EXPECT_EQ(AddFromClipboardText(list, s.text, true).status, s.status) << s.text;
    }

    // Automatic prefix off: names are added, Prefix is left alone.
    TPictureList list;
    // The text has no line end, so this also shows that an unfinished last line counts.
    const TAddResult r = AddFromClipboardText(list, d + "/table.png", false);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.prefix, std::nullopt);
}

TEST(DropAdd, MaskFilterAndPrefixFromTheLastDroppedName) {
    const std::string masks = "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png";
    struct Case {
        const char* name;
        Names dropped;
        Names expectedNew;
        std::optional<std::string> expectedPrefix;
    };
    // The extension is looked up as a piece of the mask text, ignoring case: ".jp" is found inside
    // "*.jpg" and ".PN" inside "*.png", while ".gif" is nowhere. A name without an extension is
    // refused, although an empty text would be found in any mask. The prefix comes from the last
    // dropped name whether or not it was added, as with three.gif, whose folder gives "Refused".
    const Case cases[] = {
        {"three files, the last refused, still sets the prefix",
         {"/a/one.jpg", "/a/two.PNG", "/b/Refused/three.gif"},
         {"/a/one.jpg", "/a/two.PNG"},
         "Refused"},
        {"an extension found inside the mask text is taken, none refused",
         {"/a/noext", "/a/x.jp", "/a/y.PN", "/a/z.jpeg", "/a/w.gif", "/a.b/noext"},
         {"/a/x.jp", "/a/y.PN", "/a/z.jpeg"},
         "a.b"},
        {"file in the root folder", {"/pic.bmp"}, {"/pic.bmp"}, "ROOT"},
        {"a listed name is not added again", {"/x/first.jpg", "/c/new.jpe"}, {"/c/new.jpe"}, "c"},
        {"nothing dropped", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list = ListOf({"/x/first.jpg"});
        const TAddResult r = AddDroppedFiles(list, c.dropped, masks, true);
        Names expected = {"/x/first.jpg"};
        expected.insert(expected.end(), c.expectedNew.begin(), c.expectedNew.end());
        EXPECT_EQ(list.Items(), expected);
        // Refused files are not mentioned in this status, unlike the clipboard's: the first row
        // refuses one and still reads "2 files add".
        EXPECT_EQ(r.status, std::to_string(c.expectedNew.size()) + " files add");
        EXPECT_EQ(r.prefix, c.expectedPrefix);
        EXPECT_EQ(list.ItemIndex(), 0);
    }

    TPictureList list;
    const TAddResult r = AddDroppedFiles(list, {"/a/one.jpg"}, masks, false);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.prefix, std::nullopt);
}

TEST(ClearSelectedCommand, RemovesThreeOfTenAndReports) {
    TPictureList list = ListOf(Numbered(10));
    // Sets every entry, on or off, so the selection left by filling the list does not matter. The
    // first, a middle and the last entry are chosen because removal shifts indexes: once entry 0
    // is gone, the old entry 5 stands at 4.
    for (int i = 0; i < 10; ++i) list.SetSelected(i, i == 0 || i == 5 || i == 9);
    // The current entry is one of those removed, so the command has to cope with losing it.
    list.SetItemIndex(5);
    const TRemoveResult r = ClearSelected(list);
    EXPECT_EQ(r.removed, 3);
    EXPECT_EQ(r.status, "3 lists removed");
    const Names expected = {"/old/1.jpg", "/old/2.jpg", "/old/3.jpg", "/old/4.jpg",
                            "/old/6.jpg", "/old/7.jpg", "/old/8.jpg"};
    EXPECT_EQ(list.Items(), expected);
    // The seven entries left are unselected, so there is nothing more to clear.
    EXPECT_FALSE(ListCommandEnabling(list, false).clearSelected);

    TPictureList empty;
    EXPECT_EQ(ClearSelected(empty).status, "0 lists removed");
}

TEST(ListCommandEnablingTable, FollowsListSelectionAndClipboard) {
    struct Case {
        const char* name;
        int entries;
        int selected;  // the first entries selected
        bool clipboardHasText;
        TListCommandState expected;
    };
    // The expected flags stand in the order addFromClipboard, clearAll, clearSelected. The first
    // depends on the clipboard alone, even with an empty list; the second needs an entry, the
    // third a selected one.
    const Case cases[] = {
        {"empty list, no text", 0, 0, false, {false, false, false}},
        {"empty list, text", 0, 0, true, {true, false, false}},
        {"entries, none selected", 4, 0, false, {false, true, false}},
        {"entries, one selected", 4, 1, true, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureList list = ListOf(Numbered(c.entries));
        // Deselects the remaining entries explicitly, so the row with none selected holds however
        // new entries start out.
        for (int i = 0; i < c.entries; ++i) list.SetSelected(i, i < c.selected);
        const TListCommandState s = ListCommandEnabling(list, c.clipboardHasText);
        EXPECT_EQ(s.addFromClipboard, c.expected.addFromClipboard);
        EXPECT_EQ(s.clearAll, c.expected.clearAll);
        EXPECT_EQ(s.clearSelected, c.expected.clearSelected);
    }
}

}  // namespace
}  // namespace zorvik
