// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Errors.h"
#include "sheets/Utiils.h"

namespace zorvik {
namespace {

// The folders need not exist, so the expected names follow from the path text alone. Shared
// leading components drop out and each folder component left over becomes "..": for /out/sheets
// and /out/pics/a.jpg, /out is shared, sheets gives "..", and pics/a.jpg follows.
TEST(RelativePath, Table) {
    struct Case {
        std::string folder, file, want;
    };
    const Case cases[] = {
        {"/out", "/out/a.jpg", "a.jpg"},
        {"/out/", "/out/a.jpg", "a.jpg"},
        {"/out/sheets", "/out/pics/a.jpg", "../pics/a.jpg"},
        {"/a/b/c", "/x.jpg", "../../../x.jpg"},
        {"/out", "/OUT/a.jpg", "../OUT/a.jpg"},  // letter case counts
        {"/out", "/out/sub/deeper/a.jpg", "sub/deeper/a.jpg"},
        {"/out", "/outside/a.jpg", "../outside/a.jpg"},  // a name that only starts like the folder
        {"/", "/pics/a.jpg", "pics/a.jpg"},
        {"/out/./x/..", "/out/a.jpg", "a.jpg"},  // "." and ".." resolved
        {"/out//sheets/", "/out/pics/../a.jpg", "../a.jpg"},
        {"/out", "/out/my pic.jpg", "my pic.jpg"},  // left unescaped here; the page escapes it
        {"/out", "/out/g\xC3\xA4rten.jpg", "g\xC3\xA4rten.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelativePath(c.folder, c.file), c.want) << c.folder << " -> " << c.file;
    }
}

// A relative folder or file is taken from the working folder, even when the other argument is
// absolute.
TEST(RelativePath, RelativeNamesStartAtTheWorkingFolder) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(RelativePath(".", cwd + "/a.jpg"), "a.jpg");
    EXPECT_EQ(RelativePath("out", "pics/a.jpg"), "../pics/a.jpg");
    EXPECT_EQ(RelativePath(cwd + "/out", "a.jpg"), "../a.jpg");
}

// An empty argument throws rather than standing for the working folder, which is spelled "." in
// the test above.
TEST(RelativePath, EmptyArgumentsFail) {
    EXPECT_THROW(RelativePath("", "/a.jpg"), Exception);
    EXPECT_THROW(RelativePath("/out", ""), Exception);
}

}  // namespace
}  // namespace zorvik
