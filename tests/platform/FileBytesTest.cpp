// SPDX-License-Identifier: MIT
#include "platform/FileBytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/Errors.h"
#include "platform/StringList.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

// Names that are not regular files are refused at once: a pipe without a writer would block the
// open for ever and a device such as /dev/zero would never end the read.
class SpecialFiles : public testing::Test {
protected:
    // The two device names are symlinks, so a reader refuses them only if it judges the target and
    // not the link itself. A failed ASSERT here ends the set-up, and gtest then skips the test
    // body.
    void SetUp() override {
        ASSERT_EQ(mkfifo(dir_.File("pipe").c_str(), 0600), 0);
        ASSERT_EQ(symlink("/dev/zero", dir_.File("zero").c_str()), 0);
        ASSERT_EQ(symlink("/dev/null", dir_.File("null").c_str()), 0);
        ASSERT_EQ(mkdir(dir_.File("folder").c_str(), 0700), 0);
    }
    // SetUp creates the first four names but not "missing", so that one fails for being absent and
    // not for its kind.
    const std::array<std::string, 5> names_{"pipe", "zero", "null", "folder", "missing"};
    test::TempDir dir_;
};

TEST_F(SpecialFiles, EveryReaderRefusesThem) {
    for (const std::string& name : names_) {
        SCOPED_TRACE(name);
        const std::string path = dir_.File(name);
        EXPECT_THROW(RegularFile file(path), EFileError);
        EXPECT_THROW(ReadWholeFile(path), EFileError);
        EXPECT_THROW(LoadStringsFromFile(path), EFileError);
        // Filled with non-zero values so that a read or a clearing before the refusal would show
        // in the first byte.
        uint8_t start[4] = {1, 2, 3, 4};
        EXPECT_FALSE(ReadFileStart(path, start, sizeof start));
        EXPECT_EQ(start[0], 1) << "a refused file leaves the buffer as it was";
        // A path with nothing behind it is not special, although every reader above fails on it
        // too.
        EXPECT_EQ(IsSpecialFile(path), name != "missing");
    }
    // The loop has already required the throw for the pipe; this second call only looks at the
    // message, which must name the reason.
    try {
        ReadWholeFile(dir_.File("pipe"));
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Not a regular file"), std::string::npos) << e.what();
    }
}

TEST(FileBytes, SizeCapAndOffset) {
    test::TempDir dir;
    const std::string file = dir.File("ten");
    test::WriteFileText(file, "0123456789");
    const std::string link = dir.File("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_FALSE(IsSpecialFile(link)) << "a link to a regular file is read like the file";
    EXPECT_EQ(ReadWholeFile(link).size(), 10u);
    // The cap is inclusive: ten bytes pass a cap of 10, while a cap of 9 throws and does not
    // return a shortened result.
    EXPECT_EQ(ReadWholeFile(file, 10).size(), 10u);
    EXPECT_THROW(ReadWholeFile(file, 9), EFileError);
    EXPECT_THROW(LoadStringsFromFile(file, 9), EFileError);
    // The third argument is the offset, and the cap counts only the bytes from there on: 10 - 8 =
    // 2 bytes fit a cap of 2, though the whole file would not.
    EXPECT_EQ(ReadWholeFile(file, 2, 8), (std::vector<uint8_t>{'8', '9'}));
    EXPECT_TRUE(ReadWholeFile(file, 2, 10).empty());
    // An offset equal to the size gives an empty result, but one byte further throws, however
    // large the cap.
    EXPECT_THROW(ReadWholeFile(file, 100, 11), EFileError);

    uint8_t start[16] = {};
    EXPECT_TRUE(ReadFileStart(file, start, sizeof start));
    EXPECT_EQ(start[9], '9');
    EXPECT_EQ(start[10], 0) << "bytes after the end stay as they were";
}

}  // namespace
}  // namespace zorvik
