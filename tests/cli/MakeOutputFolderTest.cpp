// SPDX-License-Identifier: MIT
// The output folder of zorvik-cli make: created with its parents when missing, refused before
// any picture is read when it cannot take the sheets, and the dry run says the same.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::TempDir;

struct FolderRun {
    TempDir dir;
    std::string home = dir.File("home");
    std::vector<std::string> pictures;
    FolderRun() {
        fs::create_directories(home);
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(dir.File("p" + std::to_string(i) + ".png"));
            test::WriteFileBytes(pictures.back(), test::SolidPng(20, 10, 50, 60, 70));
        }
        // A picture that fails when read: a run refused before reading never mentions it.
        pictures.push_back(dir.File("broken.png"));
        test::WriteFileText(pictures.back(), "not a picture");
    }
    test::CliResult Make(const std::string& out, std::vector<std::string> flags = {}) {
        std::vector<std::string> args{"make", "--home", home, "--out", out, "--grid", "2x2"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), pictures.begin(), pictures.end());
        return RunCli(args);
    }
};

TEST(MakeOutputFolder, AMissingFolderIsCreatedWithItsParents) {
    FolderRun r;
    const std::string out = r.dir.File("new/sheets/today");
    const test::CliResult dry = r.Make(out, {"--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, out + "\nTHUMB-00000.jpg\n");
    EXPECT_EQ(dry.err, "zorvik-cli make: " + out + ": does not exist yet; the run creates it\n");
    EXPECT_FALSE(fs::exists(r.dir.File("new")));

    const test::CliResult made = r.Make(out);
    EXPECT_EQ(made.status, 3) << made.err;  // the broken picture
    EXPECT_EQ(made.out, out + "\nTHUMB-00000.jpg\n");
    EXPECT_TRUE(fs::is_regular_file(out + "/THUMB-00000.jpg"));
    // mkdir -p: mode 0777 less the umask (the test runs with the default umask of its shell).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(r.dir.File("new")).permissions()), 0777 & ~mask);
}

TEST(MakeOutputFolder, AFolderThatCannotTakeTheSheetsIsRefusedBeforeAnyPictureIsRead) {
    struct Case {
        const char* out;    // under the test folder
        const char* setUp;  // "file" at out, "file-above" at its parent, "link" leading nowhere
        const char* reason;
    };
    for (const Case& c : {Case{"plain", "file", "Not a directory"},
                          Case{"above/sheets", "file-above", "Not a directory"},
                          Case{"dangling", "link", "File exists"}}) {
        FolderRun r;
        const std::string out = r.dir.File(c.out);
        const std::string what = c.setUp;
        if (what == "file") test::WriteFileText(out, "a file");
        if (what == "file-above") test::WriteFileText(r.dir.File("above"), "a file");
        if (what == "link") fs::create_symlink(r.dir.File("nowhere"), out);
        const std::string refused = "zorvik-cli make: " + out + ": " + c.reason + "\n";
        for (const bool dryRun : {true, false}) {
            const test::CliResult run =
                r.Make(out, dryRun ? std::vector<std::string>{"-n"} : std::vector<std::string>{});
            EXPECT_EQ(run.status, 1) << c.out << dryRun;
            EXPECT_EQ(run.out, "") << c.out << dryRun;
            EXPECT_EQ(run.err, refused) << c.out << dryRun;
        }
    }
}

}  // namespace
}  // namespace zorvik
