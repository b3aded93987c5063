// SPDX-License-Identifier: MIT
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace zorvik {
namespace {

// The dot is looked for in the name alone, so "/p.d/readme" has no extension although its folder
// holds a dot. The last dot counts ("a.tar.gz" gives ".gz"), and a name that starts with its only
// dot is all extension. The folder keeps its slash, so folder and name joined give the path back.
TEST(PathsTest, SplitsNamesAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
        const char* folder;
    };
    for (const Case& c :
         {Case{"/p/a.jpg", "a.jpg", ".jpg", "/p/"}, Case{"/p.d/readme", "readme", "", "/p.d/"},
          Case{"a.tar.gz", "a.tar.gz", ".gz", ""}, Case{"/", "", "", "/"},
          Case{"/p/.hidden", ".hidden", ".hidden", "/p/"},
          Case{"/写真/旅.PNG", "旅.PNG", ".PNG", "/写真/"}}) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    }
}

// Unlike ExtractFilePath, FolderOfFile drops the slashes before the name, doubled ones too:
// "/p//a.jpg" gives "/p". Only the root keeps one, since dropping it would leave the same empty
// text as a name without a folder. The prefix is the folder's last part, with ROOT standing in
// where there is none.
TEST(PathsTest, FolderOfAFileNameAndItsAutomaticPrefix) {
    struct Case {
        const char* file;
        const char* folder;
        const char* prefix;
    };
    for (const Case& c : {Case{"/a.jpg", "/", "ROOT"}, Case{"/Photos/a.jpg", "/Photos", "Photos"},
                          Case{"/home/u/Trip 2/a.jpg", "/home/u/Trip 2", "Trip 2"},
                          Case{"//server/share/a.jpg", "//server/share", "share"},
                          Case{"/p//a.jpg", "/p", "p"}, Case{"//a.jpg", "/", "ROOT"},
                          Case{"a.jpg", "", ""}, Case{"/旅行/a.jpg", "/旅行", "旅行"}}) {
        EXPECT_EQ(FolderOfFile(c.file), c.folder) << c.file;
        EXPECT_EQ(FolderPrefix(FolderOfFile(c.file)), c.prefix) << c.file;
    }
    // A folder text that ends with '/' is the root; one without any '/' is its own prefix.
    EXPECT_EQ(FolderPrefix("/"), "ROOT");
    EXPECT_EQ(FolderPrefix("Trip"), "Trip");
}

// Masks are split at semicolons, blanks around them are ignored and empty pieces match nothing, so
// an empty list refuses every name. A mask must cover the whole name, which is why "c.png.txt"
// fails *.png.
TEST(PathsTest, MasksIgnoreLetterCase) {
    const char* masks = "*.jpg;*.jif; *.jpeg ;*.bmp;*.png";
    struct Case {
        const char* name;
        const char* masks;
        bool match;
    };
    // A ? stands for exactly one character, not one byte: "写" takes three bytes in UTF-8 and still
    // matches. "*.*" also accepts a name without a dot.
    for (const Case& c :
         {Case{"a.jpg", masks, true}, Case{"A.JPG", masks, true}, Case{"b.Jpeg", masks, true},
          Case{"c.png", masks, true}, Case{"c.png.txt", masks, false}, Case{"jpg", masks, false},
          Case{"x.gif", masks, false}, Case{"x.gif", "", false}, Case{"x.spi", "*.SPI", true},
          Case{"ab.c", "a?.c", true}, Case{"a.c", "a?.c", false}, Case{"写.c", "?.C", true},
          Case{"README", "*.*", true}, Case{"x.bmp", ";;*.bmp;", true}}) {
        EXPECT_EQ(MatchesMask(c.name, c.masks), c.match) << c.name << " / " << c.masks;
    }
}

TEST(PathsTest, UpperCaseCoversNonAsciiLettersAndKeepsStrayBytes) {
    EXPECT_EQ(UpperCase(".bmp"), ".BMP");
    EXPECT_EQ(UpperCase("äöü é"), "ÄÖÜ É");
    EXPECT_EQ(UpperCase("日本.jpg"), "日本.JPG");
    // 0xFF never occurs in valid UTF-8; it must pass through unchanged without stopping the
    // conversion of the letter after it. The literals are split because "\xFFb" would be read as
    // one longer hex escape.
    EXPECT_EQ(UpperCase(std::string("a\xFF"
                                    "b")),
              std::string("A\xFF"
                          "B"));
}

// Each check is true only for its own kind, so a folder is not a file that exists, nor the other
// way round.
TEST(PathsTest, FilesAndFoldersExist) {
    test::TempDir dir;
    test::WriteFileText(dir.File("f.txt"), "x");
    EXPECT_TRUE(FileExists(dir.File("f.txt")));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.File("none")));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(dir.File("f.txt")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_EQ(IncludeTrailingSlash("/p"), "/p/");
    EXPECT_EQ(IncludeTrailingSlash("/p/"), "/p/");
    // Empty text stays empty, as an added slash would turn "no folder" into the root.
    EXPECT_EQ(IncludeTrailingSlash(""), "");
}

}  // namespace
}  // namespace zorvik
