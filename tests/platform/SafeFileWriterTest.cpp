// SPDX-License-Identifier: MIT
#include "platform/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "support/TempDir.h"
#include "support/WriteFaults.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::ReadFileText;
using test::TempDir;
using test::TemporaryFilesIn;
using test::WriteFileText;

// Runs the file writer against real temporary folders and checks both its answer and what is left
// on disk. A case first sets up what stands at the final name, then writes, then looks at the
// result, the error number, the content behind the name and any leftover temporary files. Replace
// may take over a file or a link, while Claim must leave whatever holds the name untouched. Bytes
// only views the string it is given, so that string has to outlive the write.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// What stands at the final name before the write.
enum class Before { Nothing, File, Folder, LinkToVictim, DanglingLink };

TEST(SafeFileWriter, ReplaceAndClaimOverWhatIsThere) {
    struct Case {
        Before before;
        TFileWriteMode mode;
        TFileWriteResult result;
        const char* content;  // of the final name afterwards, nullptr: a folder
    };
    using M = TFileWriteMode;
    using R = TFileWriteResult;
    const Case cases[] = {
        {Before::Nothing, M::Replace, R::Written, "new"},
        {Before::File, M::Replace, R::Written, "new"},
        // The link itself is replaced; the file it leads to keeps its bytes.
        {Before::LinkToVictim, M::Replace, R::Written, "new"},
        {Before::DanglingLink, M::Replace, R::Written, "new"},
        {Before::Folder, M::Replace, R::Failed, nullptr},
        {Before::Nothing, M::Claim, R::Written, "new"},
        {Before::File, M::Claim, R::NameTaken, "old"},
        {Before::LinkToVictim, M::Claim, R::NameTaken, "victim"},
        {Before::Folder, M::Claim, R::NameTaken, nullptr},
    };
    // Each case gets its own folder, so nothing one case leaves behind can decide the next.
    for (const Case& c : cases) {
        TempDir dir;
        const std::string out = dir.File("out");
        // The target sits one level down: the relative links made below resolve from this folder,
        // so "../victim.txt" reaches the victim beside it, and the count of temporary files covers
        // the target's folder alone.
        fs::create_directory(out);
        WriteFileText(dir.File("victim.txt"), "victim");
        const std::string name = out + "/THUMB-00000.html";
        switch (c.before) {
            case Before::Nothing:
                break;
            case Before::File:
                WriteFileText(name, "old");
                break;
            case Before::Folder:
                fs::create_directory(name);
                break;
            case Before::LinkToVictim:
                fs::create_symlink("../victim.txt", name);
                break;
            case Before::DanglingLink:
                fs::create_symlink("../nowhere.txt", name);
                break;
        }
        const std::string what = std::to_string(static_cast<int>(c.before)) + "/" +
                                 std::to_string(static_cast<int>(c.mode));
        // Starts at a value that is neither success nor an errno, so the check for 0 fails if the
        // writer never sets it.
        int error = -1;
        EXPECT_EQ(WriteFileSafely(name, Bytes("new"), c.mode, &error), c.result) << what;
        // A taken name must report an error number too, not just a failed write.
        EXPECT_EQ(error == 0, c.result == TFileWriteResult::Written) << what;
        EXPECT_EQ(ReadFileText(dir.File("victim.txt")), "victim") << what;
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(dir.File("nowhere.txt"))) << what;
        if (c.content) {
            EXPECT_EQ(ReadFileText(name), c.content) << what;
        } else {
            EXPECT_TRUE(fs::is_directory(name)) << what;
        }
        if (c.result == TFileWriteResult::Written) {
            // symlink_status does not follow links. Reading the name would also give "new" through
            // a surviving link, so this is what proves that the link itself was replaced.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << what;
        }
        EXPECT_EQ(TemporaryFilesIn(out), 0) << what;
    }
}

TEST(SafeFileWriter, AFullDiskLeavesNoPartFileAndTheOldOneAsItWas) {
    TempDir dir;
    const std::string name = dir.File("page.html");
    const std::string longText(100000, 'x');
    for (TFileWriteMode mode : {TFileWriteMode::Replace, TFileWriteMode::Claim}) {
        // The hook lives for one pass, so each mode meets the full disk afresh.
        test::ScopedWriteHook full(test::DiskFullAt("", 1));
        int error = 0;
        EXPECT_EQ(WriteFileSafely(name, Bytes(longText), mode, &error), TFileWriteResult::Failed);
        EXPECT_EQ(error, ENOSPC);
        // In Claim mode too the name must be free again after the failure, not left as an empty or
        // partial file.
        EXPECT_FALSE(fs::exists(name));
        EXPECT_EQ(TemporaryFilesIn(dir.Path()), 0);
    }
    WriteFileText(name, "old page");
    {
        // The block ends the hook before the old page is read back.
        test::ScopedWriteHook full(test::DiskFullAt("", 1));
        EXPECT_FALSE(WriteFileReplacing(name, Bytes(longText)));
    }
    EXPECT_EQ(ReadFileText(name), "old page");
    EXPECT_EQ(TemporaryFilesIn(dir.Path()), 0);
}

TEST(SafeFileWriter, NamesUpToTheLimitAndBadNames) {
    TempDir dir;
    // The temporary name stays short whatever the final name's length.
    const std::string longest = dir.File(std::string(251, 'p') + ".jpg");
    EXPECT_TRUE(WriteFileReplacing(longest, Bytes("a")));
    // Again 255 bytes (250 + 5), this time for Claim.
    EXPECT_EQ(WriteFileSafely(dir.File(std::string(250, 'q') + ".html"), Bytes("b"),
                              TFileWriteMode::Claim),
              TFileWriteResult::Written);
    EXPECT_EQ(ReadFileText(longest), "a");
    int error = 0;
    // One byte over the limit, which must come back as an error and not as a shortened name.
    EXPECT_EQ(WriteFileSafely(dir.File(std::string(256, 'r')), Bytes("c"), TFileWriteMode::Replace,
                              &error),
              TFileWriteResult::Failed);
    EXPECT_EQ(error, ENAMETOOLONG);
    // In turn: an empty name, a folder, a parent that does not exist, and a name with a NUL
    // inside, whose explicit length 3 keeps the bytes after the NUL.
    for (const std::string& bad : {std::string(), dir.Path() + "/", dir.File("missing/x.jpg"),
                                   dir.File(std::string("a\0b", 3))}) {
        EXPECT_FALSE(WriteFileReplacing(bad, Bytes("d"))) << bad;
    }
    // Passed on as a C string, "a\0b" would have ended at the NUL and created "a".
    EXPECT_FALSE(fs::exists(dir.File("a")));
    EXPECT_EQ(TemporaryFilesIn(dir.Path()), 0);
}

}  // namespace
}  // namespace zorvik
