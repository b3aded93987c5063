// SPDX-License-Identifier: MIT
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

// Pins down how text becomes a list of strings and back, in memory and through files, and how
// comma-separated fields are cut from a line. Most tests walk a table of inputs and expected
// results; the file tests work in a temporary folder of their own.
TEST(StringListTest, EveryLineEndingEndsALine) {
    struct Case {
        std::string text;
        StringList lines;
    };
    // CR LF counts as one ending, but LF CR as two, so "a\n\rb" has an empty line in the middle.
    // An ending at the very end adds no further line: "\r\n" is one empty line, and "" is none.
    for (const Case& c :
         {Case{"", {}}, Case{"a", {"a"}}, Case{"a\r\nb\r\n", {"a", "b"}}, Case{"a\nb", {"a", "b"}},
          Case{"a\rb\r", {"a", "b"}}, Case{"a\r\n\r\nb", {"a", "", "b"}},
          Case{"a\n\rb", {"a", "", "b"}}, Case{"\r\n", {""}},
          // A NUL cuts its line; the next line is whole.
          Case{std::string("ab\0cd\r\nx\0", 9), {"ab", "x"}}}) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
    // The last line gets an ending as well, which is what lets a trailing empty string survive a
    // round trip.
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(StringListTest, FilesAreWrittenWithCrLfAndReadBack) {
    test::TempDir dir;
    const std::string file = dir.File("list.txt");
    SaveStringsToFile({"first", "日本語", ""}, file);
    EXPECT_EQ(test::ReadFileText(file), "first\r\n日本語\r\n\r\n");
    EXPECT_EQ(LoadStringsFromFile(file), (StringList{"first", "日本語", ""}));

    // The leading UTF-8 byte order mark must not end up in the first string, and the last line
    // counts without an ending.
    test::WriteFileText(file, "\xEF\xBB\xBFone\ntwo\rthree");
    EXPECT_EQ(LoadStringsFromFile(file), (StringList{"one", "two", "three"}));
}

TEST(StringListTest, UnreadableAndUnwritableFilesRaiseFileErrors) {
    test::TempDir dir;
    EXPECT_THROW(LoadStringsFromFile(dir.File("missing.txt")), EFileError);
    // A folder can be opened for reading on Linux, yet reading from it fails, so this covers an
    // error that may come later than a missing file's.
    EXPECT_THROW(LoadStringsFromFile(dir.Path()), EFileError);
    EXPECT_THROW(SaveStringsToFile({"x"}, dir.File("no/such/folder.txt")), EFileError);
}

TEST(StringListTest, FirstCommaTextField) {
    struct Case {
        std::string line;
        std::string field;
    };
    // Outside quotes a blank ends the field just as a comma does, so "/p/my pics/a.jpg" gives
    // "/p/my". Inside quotes blanks stay, a doubled quote stands for one, and a missing closing
    // quote lets the field run to the end.
    for (const Case& c :
         {Case{"/p/a.jpg", "/p/a.jpg"}, Case{"  \t/p/a.jpg  ", "/p/a.jpg"},
          Case{"/p/a.jpg,120,80", "/p/a.jpg"}, Case{"\"/p/my pics/a.jpg\",120", "/p/my pics/a.jpg"},
          Case{"\"say \"\"hi\"\".jpg\"", "say \"hi\".jpg"}, Case{"\"/p/open end", "/p/open end"},
          Case{"/p/my pics/a.jpg", "/p/my"}, Case{",a", ""}, Case{"", ""},
          Case{"/写真/旅.jpg", "/写真/旅.jpg"}, Case{"\"\"", ""}}) {
        EXPECT_EQ(FirstCommaTextField(c.line), c.field) << c.line;
    }
}

TEST(StringListTest, SplitCommaText) {
    struct Case {
        std::string line;
        StringList fields;
    };
    // Adjacent commas yield no empty field, so "a,,b" is two fields; only a quoted "" gives an
    // empty one. A NUL separates fields like a blank.
    for (const Case& c : {
             Case{"<A HREF= \"a.html\" >Back</A>", {"<A", "HREF=", "a.html", ">Back</A>"}},
             Case{" a,,b , c\t", {"a", "b", "c"}},
             Case{"\"my \"\"pics\"\"\"x,\"open end", {"my \"pics\"", "x", "open end"}},
             Case{"\"\",a", {"", "a"}},
             Case{std::string("a\0b", 3), {"a", "b"}},
             Case{"", {}},
         }) {
        EXPECT_EQ(SplitCommaText(c.line), c.fields) << c.line;
    }
}

}  // namespace
}  // namespace zorvik
