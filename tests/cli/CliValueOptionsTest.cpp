// SPDX-License-Identifier: MIT
// Options that take a value: given twice, the last one wins (defaults, then overrides, as a
// script writes them); an empty value is a usage error naming the option; the parser's own
// messages carry the verb like every other message.
#include <gtest/gtest.h>

#include <algorithm>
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
using Args = std::vector<std::string>;

// Runs the program as a child process and checks how it treats option values, by its exit status,
// its messages and the files it writes. ValueRun sets up a temporary folder with a home and five
// pictures, and its Make returns the names and bytes of what one run wrote, so that two runs can
// be compared as plain values. The first test compares such runs; the other two expect status 2
// and look at how the text on stderr begins.
struct ValueRun {
    TempDir dir;
    // Uses dir, so it must stay declared after it.
    std::string home = dir.File("home");
    Args pictures;
    ValueRun() {
        fs::create_directories(home);
        for (int i = 0; i < 5; ++i) {
            pictures.push_back(dir.File("p" + std::to_string(i) + ".png"));
            // The first argument runs from 30 to 34 and the third from 0 to 160, so the five
            // pictures differ and the cast loses nothing.
            test::WriteFileBytes(pictures.back(),
                                 test::SolidPng(30 + i, 20, static_cast<uint8_t>(40 * i), 90, 9));
        }
    }
    // make into a fresh folder named out; the bytes of each file written, by name.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Make(const std::string& out,
                                                                   const Args& flags) {
        Args args{"make", "--home", home, "--out", dir.File(out)};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), pictures.begin(), pictures.end());
        const test::CliResult r = RunCli(args);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        for (const auto& e : fs::directory_iterator(dir.File(out)))
            files.emplace_back(e.path().filename().string(),
                               test::ReadFileBytes(e.path().string()));
        // The order of a directory iteration is unspecified; sorting makes two runs comparable.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST(CliValueOptions, TheLastOfARepeatedOptionWins) {
    struct Case {
        Args repeated;
        Args last;
    };
    // The last pair shows that an empty caption is a real value which overrides an earlier one,
    // unlike the options of the next test.
    const std::vector<Case> cases{
        {{"--quality", "50", "--quality", "90"}, {"--quality", "90"}},
        {{"--grid", "3x3", "--grid", "2x2"}, {"--grid", "2x2"}},
        {{"--background", "red", "--background", "steelblue"}, {"--background", "steelblue"}},
        {{"--size", "1600x1200", "--size", "640x480"}, {"--size", "640x480"}},
        {{"--prefix", "A", "--prefix", "B"}, {"--prefix", "B"}},
        {{"--caption", "first", "--caption", ""}, {"--caption", ""}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A new folder for each case, so the names "repeated" and "last" can be used again.
        ValueRun r;
        const auto repeated = r.Make("repeated", cases[i].repeated);
        // Without this, two runs that both wrote nothing would compare equal.
        EXPECT_FALSE(repeated.empty()) << cases[i].repeated[0];
        EXPECT_EQ(repeated, r.Make("last", cases[i].last)) << cases[i].repeated[0];
    }
}

TEST(CliValueOptions, AnEmptyValueIsAUsageErrorNamingTheOption) {
    ValueRun r;
    const std::string out = r.dir.File("out");
    for (const std::string option :
         {"--quality", "--grid", "--out", "--size", "--home", "--background", "--list", "--jobs",
          "--caption-font", "--plugin-timeout"}) {
        // For --home and --out the empty value follows a good one, so the earlier value must not
        // hide the error.
        Args args{"make", "--home", r.home, "--out", out, option, ""};
        args.insert(args.end(), r.pictures.begin(), r.pictures.end());
        const test::CliResult made = RunCli(args);
        EXPECT_EQ(made.status, 2) << option;
        EXPECT_EQ(made.out, "") << option;
        EXPECT_TRUE(made.err.starts_with("zorvik-cli make: " + option + ": ")) << made.err;
        // Nothing here creates out, so its absence shows that the run stopped before making its
        // folder.
        EXPECT_FALSE(fs::exists(out)) << option;
    }
    // The option is given as -o, but the message is expected to use the long name.
    const test::CliResult view = RunCli({"view", "--home", r.home, "-o", "", r.pictures[0]});
    EXPECT_EQ(view.status, 2);
    EXPECT_TRUE(view.err.starts_with("zorvik-cli view: --output: ")) << view.err;
}

TEST(CliValueOptions, ParserMessagesNameTheVerb) {
    ValueRun r;
    // The last case has no known verb, so its prefix is the program name alone.
    for (const auto& [args, prefix] : std::vector<std::pair<Args, std::string>>{
             {{"make", "--no-such-option", r.pictures[0]}, "zorvik-cli make: "},
             {{"decode", r.pictures[0]}, "zorvik-cli decode: "},
             {{"view", "--at", "x", "-o", "a.png", r.pictures[0]}, "zorvik-cli view: "},
             {{"no-such-verb"}, "zorvik-cli: "}}) {
        const test::CliResult run = RunCli(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_TRUE(run.err.starts_with(prefix)) << run.err;
        // One newline means the whole message is a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace zorvik
