// SPDX-License-Identifier: MIT
// The examples of README.md's "The command line", run as written, one by one, in a fresh folder
// of generated pictures: each must succeed (a user copies them into a shell).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

// The lines of the sh block after "Examples, one per flag:".
std::vector<std::string> ReadmeExamples() {
    // If the file cannot be opened, the first getline fails and the result is empty, which the
    // test turns into a failure.
    std::ifstream readme(std::string(ZORVIK_SOURCE_DIR) + "/README.md");
    std::vector<std::string> lines;
    std::string line;
    bool seen = false, inBlock = false;
    while (std::getline(readme, line)) {
        // Stays set once found, so sh blocks above this heading are skipped and the first one
        // below it is taken.
        if (line.starts_with("Examples, one per flag")) seen = true;
        if (!seen) continue;
        if (line == "```sh") {
            inBlock = true;
        } else if (inBlock && line == "```") {
            break;
        } else if (inBlock && !line.empty()) {
            // Each line counts as a whole command, so an example in the README must not be
            // continued over two lines.
            lines.push_back(line);
        }
    }
    return lines;
}

// The examples share one folder and run in the README's order, so files left by one are there for
// the next.
TEST(ReadmeExamples, RunAsWrittenInAFreshFolder) {
    test::TempDir dir;
    const std::string work = dir.File("work");
    fs::create_directories(work + "/photos/more");
    const auto jpeg = [](int r, int g, int b) {
        return test::EncodeJpeg(test::SolidJpeg(
            64, 48, {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)}));
    };
    test::WriteFileBytes(work + "/photos/p2.jpg", jpeg(200, 30, 30));
    test::WriteFileBytes(work + "/photos/p10.jpg", jpeg(30, 200, 30));
    test::WriteFileBytes(work + "/photos/q.png", test::SolidPng(40, 30, 30, 30, 200));
    test::WriteFileBytes(work + "/photos/more/r.png", test::SolidPng(30, 40, 90, 90, 90));
    test::WriteFileBytes(work + "/a.jpg", jpeg(10, 20, 30));
    test::WriteFileBytes(work + "/b.jpg", jpeg(40, 50, 60));
    test::WriteFileBytes(work + "/picture.png", test::SolidPng(16, 8, 1, 2, 3));
    test::WriteFileBytes(work + "/picture.bmp", test::SolidBmp(16, 8, 4, 5, 6));

    const std::vector<std::string> examples = ReadmeExamples();
    // Without this, a renamed heading would leave the loop nothing to run.
    ASSERT_FALSE(examples.empty());
    const std::string cliFolder = fs::path(ZORVIK_CLI_PATH).parent_path().string();
    // The folder of the built program comes first, so a plain program name in an example finds it
    // before any installed one. HOME and XDG_CONFIG_HOME point into the temporary folder to keep
    // the user's own settings out of the run.
    const std::vector<std::string> env{"PATH=" + cliFolder + ":/usr/bin:/bin",
                                       "XDG_CONFIG_HOME=" + dir.File("config"),
                                       "HOME=" + dir.Path()};
    for (const std::string& example : examples) {
        // Each example gets a new shell, so variables and cd do not carry over. With pipefail a
        // failure early in a pipeline counts; otherwise bash reports only the last command's
        // status.
        const test::CliResult r =
            test::RunProgram({"/bin/bash", "-c", "set -o pipefail; " + example}, work, env);
        EXPECT_EQ(r.status, 0) << example << "\n" << r.err;
    }
    // Files that the examples should have left behind, checked because a zero status alone does
    // not show that anything was written.
    EXPECT_TRUE(fs::is_regular_file(work + "/sheets/THUMB-00000.jpg"));
    EXPECT_TRUE(fs::is_regular_file(work + "/sheet.png"));
    EXPECT_GT(fs::file_size(work + "/summary.json"), 0u);
}

}  // namespace
}  // namespace zorvik
