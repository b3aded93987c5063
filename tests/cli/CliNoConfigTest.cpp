// SPDX-License-Identifier: MIT
// --no-config: make, view and decode start from the designed defaults, whatever the settings
// file of the home folder says (a script is not steered by the desktop program's choices).
#include <gtest/gtest.h>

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

TEST(CliNoConfig, TheSettingsFileIsNotRead) {
    test::TempDir dir;
    const std::string steered = dir.File("steered"), empty = dir.File("empty");
    fs::create_directories(steered);
    fs::create_directories(empty);
    // Prefix CFG, a 3x3 grid, greyscale sheets, red backgrounds, and alpha not blended.
    test::WriteFileText(steered + "/zorvik.cfg",
                        "0\r\n0\r\n0\r\n0\r\nCFG\r\n" + dir.Path() +
                            "\r\n0\r\n3\r\n3\r\n0\r\n0\r\n0\r\n80\r\n1\r\n\r\n255\r\n255\r\n0\r\n"
                            "Config End\r\nblendalpha=0\r\n");
    const std::string picture = dir.File("half.png");
    test::WriteFileBytes(picture, test::MakePng(2, 1, 6, {0, 0, 255, 128, 0, 200, 0, 0}));
    const std::string out = dir.File("out");

    const auto run = [&](const std::string& home, bool noConfig, std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--home", home});
        if (noConfig) args.insert(args.begin() + 1, "--no-config");
        const test::CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << args[0] << " " << r.err;
        return r;
    };
    const std::vector<std::string> dryRun{"make", "-n", "--out", out, picture};
    EXPECT_EQ(run(steered, false, dryRun).out, out + "\nCFG-00000.jpg\n");
    EXPECT_EQ(run(steered, true, dryRun).out, out + "\nTHUMB-00000.jpg\n");

    // The sheet, the View Only sheet and the decoded picture, as with no settings file at all.
    const std::vector<std::vector<std::string>> commands{
        {"make", "--out", out, picture},
        {"view", "-o", out + "/view.ppm", picture},
        {"decode", picture, out + "/decoded.ppm"},
    };
    const auto files = [&] {
        std::vector<std::vector<uint8_t>> bytes;
        for (const char* name : {"/THUMB-00000.jpg", "/view.ppm", "/decoded.ppm"})
            bytes.push_back(test::ReadFileBytes(out + name));
        fs::remove_all(out);
        return bytes;
    };
    for (const auto& c : commands) run(empty, false, c);
    const std::vector<std::vector<uint8_t>> plain = files();
    for (const auto& c : commands) run(steered, true, c);
    EXPECT_EQ(files(), plain);
    // Without --no-config the settings do change what is drawn.
    for (const auto& c : commands) run(steered, false, c);
    EXPECT_TRUE(fs::is_regular_file(out + "/CFG-00000.jpg"));
    EXPECT_NE(test::ReadFileBytes(out + "/view.ppm"), plain[1]);
    EXPECT_NE(test::ReadFileBytes(out + "/decoded.ppm"), plain[2]);
}

}  // namespace
}  // namespace zorvik
