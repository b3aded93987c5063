// SPDX-License-Identifier: MIT
// Damaged files of today's photo formats in a fresh home folder (no susieplg.cnf, so the
// installed plug-ins read them in their helper): cut short, empty and bit-flipped HEIC, AVIF,
// JPEG XL and DNG files each fail their own picture with one reason, never the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

#ifdef ZORVIK_SPI_SAMPLES_PATH

using test::Bytes;
using test::RunCli;
using test::RunProgram;
using test::TempDir;

// Makes damaged copies of four sample photos, passes them with one good JPEG to a single make run,
// and checks that the sheet is still written. The list of variants ties the steps together: it is
// filled as the copies are written, then supplies the arguments, and finally the names to look for
// on stderr. Lines splits that text so that messages can be counted by their beginning.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        // Text after the last newline still counts as a line: "a\nb" gives "a" and "b".
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST(CliDamagedPhotos, EachDamagedFileFailsItsPictureWithOneReason) {
    TempDir dir;
    const std::string samples = dir.File("samples");
    ASSERT_EQ(RunProgram({ZORVIK_SPI_SAMPLES_PATH, samples, "--photos"}).status, 0);
    struct Variant {
        std::string name;
        // False allows either result, since a half file or one with a single changed byte may
        // still decode.
        bool mustFail;
    };
    std::vector<Variant> variants;
    for (const char* sample : {"phone.heic", "web.avif", "disc.jxl", "camera.dng"}) {
        const Bytes good = test::ReadFileBytes(samples + "/" + sample);
        // Also keeps the 24-byte cut below within the data.
        ASSERT_GT(good.size(), 1000u) << sample;
        const auto write = [&](const std::string& what, const Bytes& bytes, bool mustFail) {
            // The prefix goes in front, as in half-web.avif, so the extension stays.
            const std::string name = dir.File(what + "-" + sample);
            test::WriteFileBytes(name, bytes);
            variants.push_back({name, mustFail});
        };
        write("empty", {}, true);
        write("header", Bytes(good.begin(), good.begin() + 24), true);
        write("half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
              false);
        for (int i = 1; i <= 4; ++i) {
            Bytes flipped = good;
            // Changes one byte at each fifth of the file: for 1000 bytes, at 200, 400, 600 and
            // 800. XOR with a nonzero value is certain to alter it.
            flipped[good.size() * static_cast<size_t>(i) / 5] ^= 0x5A;
            write("flipped" + std::to_string(i), flipped, false);
        }
    }
    const std::string good = dir.File("good.jpg");
    test::WriteFileBytes(good, test::EncodeJpeg(test::SolidJpeg(32, 24, {200, 40, 40})));

    // Four samples with seven variants each, plus the good picture, make 29, which fit the 48
    // cells of one sheet; hence the single sheet name expected below.
    std::vector<std::string> args{"make",   "--home", dir.File("home"), "--out", dir.File("out"),
                                  "--grid", "8x6"};
    for (const Variant& v : variants) args.push_back(v.name);
    args.push_back(good);
    const test::CliResult r = RunCli(args);
    // Every sheet is written; a picture that could not be read makes the status 3.
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.status << "\n" << r.err;
    EXPECT_EQ(r.out, dir.File("out") + "\nTHUMB-00000.jpg\n");
    const std::vector<std::string> lines = Lines(r.err);
    for (const Variant& v : variants) {
        const std::string head = "zorvik-cli: " + v.name + ": ";
        const auto count = std::count_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) { return l.starts_with(head); });
        // Zero is accepted for a variant that could still be read; a second line for the same file
        // is not.
        EXPECT_LE(count, 1) << v.name << "\n" << r.err;
        if (v.mustFail) {
            EXPECT_EQ(count, 1) << v.name << "\n" << r.err;
        }
    }
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("zorvik-cli: ") || line.starts_with("zorvik-spi-host: "))
            << line;
        // Damage to its neighbours must not cost the good picture a message.
        EXPECT_EQ(line.find("good.jpg"), std::string::npos) << line;
    }
    // Confirms that the home folder still had no such file after the run.
    EXPECT_FALSE(std::filesystem::exists(dir.File("home/susieplg.cnf")));
}

#endif

}  // namespace
}  // namespace zorvik
