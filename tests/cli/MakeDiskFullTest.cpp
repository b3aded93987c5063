// SPDX-License-Identifier: MIT
// zorvik-cli make into a folder whose disk fills during the run: the first sheet that does not
// fit ends the run, and only the sheets written have pages. The folder is a small tmpfs mounted
// in a user and mount namespace of the test's own (skipped where that is not allowed).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A picture of noise, which no JPEG makes small: a sheet of four of them is far larger than a
// sheet of plain colours.
std::vector<uint8_t> NoiseJpeg(uint32_t seed) {
    test::JpegFixture f;
    f.width = 320;
    f.height = 240;
    f.quality = 100;
    for (int i = 0; i < f.width * f.height * 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        f.samples.push_back(static_cast<uint8_t>(seed >> 24));
    }
    return test::EncodeJpeg(f);
}

TEST(MakeDiskFull, TheFirstSheetThatDoesNotFitEndsTheRunWithPagesOfTheSheetsWritten) {
    TempDir dir;
    fs::create_directory(dir.File("home"));
    const std::string out = dir.File("out");
    fs::create_directory(out);
    // Three sheets of 2 x 2: plain colours, noise, plain colours. The small first sheet and its
    // page fit on the disk, the second sheet does not; the third would.
    std::vector<std::string> args{"make",   "--home", dir.File("home"), "--out",     out,
                                  "--grid", "2x2",    "--html",         "--quality", "100"};
    for (int i = 0; i < 12; ++i) {
        const std::string name = dir.File("p" + std::to_string(10 + i) + ".jpg");
        const bool noisy = i >= 4 && i < 8;
        test::WriteFileBytes(name, noisy
                                       ? NoiseJpeg(static_cast<uint32_t>(i))
                                       : test::EncodeJpeg(test::SolidJpeg(40, 30, {90, 20, 200})));
        args.push_back(name);
    }
    // The run's output goes outside the small disk; what the disk holds is listed before the
    // namespace (and with it the tmpfs) goes.
    std::string script =
        "mount -t tmpfs -o size=96k tmpfs \"$1\" || exit 77; out=$1; shift; "
        "\"$@\" >\"$OUT_FILE\" 2>\"$ERR_FILE\"; echo \"exit $?\"; cd \"$out\" && ls -A && "
        "for f in *.html; do echo \"$f\"; grep -o 'HREF= \"[^\"]*\" >[A-Za-z]*<' \"$f\"; done; "
        "true";
    std::vector<std::string> argv{"unshare", "-rm", "sh", "-c", script, "sh", out, ZORVIK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::CliResult r = test::RunProgram(
        argv, "", {"OUT_FILE=" + dir.File("stdout"), "ERR_FILE=" + dir.File("stderr")});
    if (!r.out.starts_with("exit ")) GTEST_SKIP() << "cannot mount a tmpfs here: " << r.err;
    // Exit 1; on the disk the first sheet and its page, which links nowhere.
    EXPECT_EQ(r.out,
              "exit 1\n"
              "THUMB-00000.html\nTHUMB-00000.jpg\n"
              "THUMB-00000.html\n")
        << r.err;
    EXPECT_EQ(test::ReadFileText(dir.File("stdout")),
              out + "\nTHUMB-00000.jpg\nTHUMB-00001.jpg... failed\n");
    const std::string nospace = "No space left on device";
    EXPECT_EQ(test::ReadFileText(dir.File("stderr")),
              "zorvik-cli: " + out + "/THUMB-00001.jpg: cannot write the sheet: " + nospace +
                  "\nzorvik-cli make: stopped: Write failed: " + out + ": " + nospace + "\n");
}

}  // namespace
}  // namespace zorvik
