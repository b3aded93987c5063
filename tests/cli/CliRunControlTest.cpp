// SPDX-License-Identifier: MIT
// zorvik-cli make --dry-run and --json, and the reason of a sheet that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::RunCli;
using test::TempDir;

// zorvik-cli with args where no file can grow past 0 bytes (SIGXFSZ ignored, so a write fails
// with EFBIG): every sheet fails to be written, in a folder that is there and writable. Its
// output goes through pipes to processes without the limit.
test::CliResult RunWithNoRoomForFiles(const std::vector<std::string>& args) {
    std::vector<std::string> argv{
        "/bin/bash", "-c",
        "set -o pipefail; { (ulimit -f 0; trap '' XFSZ; exec \"$@\") 2>&1 1>&3 | cat >&2; } "
        "3>&1 | cat",
        "bash", ZORVIK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv);
}

struct MakeRun {
    TempDir dir;
    std::string home = dir.File("home");
    std::string out = dir.File("out");
    std::vector<std::string> pictures;
    MakeRun() {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(out);
        for (int i = 0; i < 5; ++i) {
            pictures.push_back(dir.File("p" + std::to_string(i) + ".png"));
            test::WriteFileBytes(pictures.back(), test::SolidPng(20, 10, 50, 60, 70));
        }
    }
    std::vector<std::string> Make(std::vector<std::string> flags, const std::string& folder) {
        std::vector<std::string> args{"make", "--home", home, "--out", folder, "--grid", "2x2"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), pictures.begin(), pictures.end());
        return args;
    }
    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(CliRunControl, DryRunPrintsTheNamesAndWritesNothing) {
    MakeRun r;
    test::WriteFileText(r.out + "/THUMB-00000.jpg", "an older sheet");
    const test::CliResult plain = RunCli(r.Make({"--dry-run"}, r.out));
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, r.out + "\nTHUMB-00001.jpg\nTHUMB-00002.jpg\n");
    const test::CliResult html = RunCli(r.Make({"-n", "--html"}, r.out));
    EXPECT_EQ(html.out,
              r.out + "\nTHUMB-00001.jpg\nTHUMB-00001.html\nTHUMB-00002.jpg\nTHUMB-00002.html\n");
    EXPECT_EQ(r.OutFiles(), std::vector<std::string>{"THUMB-00000.jpg"});
    // The checks before the run still apply.
    r.pictures.push_back(r.dir.File("gone.png"));
    const test::CliResult unread = RunCli(r.Make({"--dry-run"}, r.out));
    EXPECT_EQ(unread.status, 3);
    EXPECT_EQ(unread.err,
              "zorvik-cli: " + r.dir.File("gone.png") + ": No such file or directory\n");
}

// What is at a name (a file, a folder, a link leading nowhere) takes it for the dry run as for
// the run; with pages a number is taken by its page name too, so no page of another sheet is
// replaced and no folder where a page goes ends the run half done.
TEST(CliRunControl, TheDryRunNamesWhatTheRunWrites) {
    struct Case {
        const char* what;
        std::vector<std::string> files, folders, danglingLinks;
        bool html;
        std::string names;  // the sheet (and page) lines of both runs
    };
    const Case cases[] = {
        {"a page of another sheet",
         {"THUMB-00000.html"},
         {},
         {},
         true,
         "THUMB-00001.jpg\nTHUMB-00001.html\nTHUMB-00002.jpg\nTHUMB-00002.html\n"},
        {"a folder at a page name",
         {},
         {"THUMB-00001.html"},
         {},
         true,
         "THUMB-00000.jpg\nTHUMB-00000.html\nTHUMB-00002.jpg\nTHUMB-00002.html\n"},
        {"without pages a page name is free",
         {"THUMB-00000.html"},
         {},
         {},
         false,
         "THUMB-00000.jpg\nTHUMB-00001.jpg\n"},
        {"a folder and a dangling link at sheet names",
         {},
         {"THUMB-00000.jpg"},
         {"THUMB-00001.jpg"},
         false,
         "THUMB-00002.jpg\nTHUMB-00003.jpg\n"},
    };
    for (const Case& c : cases) {
        MakeRun r;
        for (const std::string& f : c.files) test::WriteFileText(r.out + "/" + f, "mine");
        for (const std::string& f : c.folders) std::filesystem::create_directory(r.out + "/" + f);
        for (const std::string& f : c.danglingLinks)
            std::filesystem::create_symlink(r.dir.File("nowhere"), r.out + "/" + f);
        const std::vector<std::string> flags =
            c.html ? std::vector<std::string>{"--html"} : std::vector<std::string>{};
        std::vector<std::string> dryFlags = flags;
        dryFlags.push_back("--dry-run");
        const test::CliResult dry = RunCli(r.Make(dryFlags, r.out));
        EXPECT_EQ(dry.status, 0) << c.what << dry.err;
        const std::string dryNames = dry.out.substr(dry.out.find('\n') + 1);
        EXPECT_EQ(dryNames, c.names) << c.what;
        const test::CliResult made = RunCli(r.Make(flags, r.out));
        EXPECT_EQ(made.status, 0) << c.what << made.err;
        std::string written;  // the sheet lines, each with its page when there is one
        for (size_t at = made.out.find('\n') + 1; at < made.out.size();) {
            const size_t end = made.out.find('\n', at);
            const std::string sheet = made.out.substr(at, end - at);
            written += sheet + "\n";
            if (c.html) written += sheet.substr(0, sheet.size() - 4) + ".html\n";
            at = end + 1;
        }
        EXPECT_EQ(written, c.names) << c.what;
        for (const std::string& f : c.files)
            EXPECT_EQ(test::ReadFileText(r.out + "/" + f), "mine") << c.what;
    }
}

TEST(CliRunControl, JsonSummarisesTheRun) {
    MakeRun r;
    const std::string odd = r.dir.File("q\"\\\t.png");  // not there; quote, backslash, tab
    r.pictures.push_back(odd);
    const std::string oddJson = r.dir.Path() + "/q\\\"\\\\\\u0009.png";
    const test::CliResult made = RunCli(r.Make({"--json", "--html"}, r.out));
    EXPECT_EQ(made.status, 3) << made.err;
    EXPECT_EQ(made.out, "{\n  \"folder\": \"" + r.out +
                            "\",\n  \"dry_run\": false,\n  \"sheets\": [\n"
                            "    {\"file\": \"THUMB-00000.jpg\", \"page\": \"THUMB-00000.html\", "
                            "\"written\": true},\n"
                            "    {\"file\": \"THUMB-00001.jpg\", \"page\": \"THUMB-00001.html\", "
                            "\"written\": true}\n  ],\n"
                            "  \"pictures_not_read\": [\n    {\"name\": \"" +
                            oddJson +
                            "\", \"reason\": \"No such file or directory\"}\n  ],\n"
                            "  \"status\": 3\n}\n");

    r.pictures.pop_back();
    const std::string full = r.dir.File("full");
    std::filesystem::create_directories(full);
    const test::CliResult failed = RunWithNoRoomForFiles(r.Make({"--json"}, full));
    EXPECT_EQ(failed.status, 1);
    const std::string sheetFailed = "\"written\": false, \"reason\": \"File too large\"}";
    EXPECT_NE(failed.out.find("{\"file\": \"THUMB-00000.jpg\", \"page\": null, " + sheetFailed),
              std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("\"status\": 1\n}\n"), std::string::npos);

    const test::CliResult planned = RunCli(r.Make({"--json", "--dry-run"}, r.out));
    EXPECT_EQ(planned.status, 0);
    EXPECT_NE(planned.out.find("\"dry_run\": true"), std::string::npos);
    EXPECT_NE(
        planned.out.find("{\"file\": \"THUMB-00002.jpg\", \"page\": null, \"written\": false}"),
        std::string::npos)
        << planned.out;
}

TEST(CliRunControl, AFailedSheetSaysWhyOnStderr) {
    MakeRun r;
    const test::CliResult o = RunWithNoRoomForFiles(r.Make({}, r.out));
    EXPECT_EQ(o.status, 1);
    // The done list keeps the failed sheet's line; the reason goes to stderr, and the run ends
    // there, which is said too.
    EXPECT_EQ(o.out, r.out + "\nTHUMB-00000.jpg... failed\n");
    EXPECT_EQ(o.err, "zorvik-cli: " + r.out +
                         "/THUMB-00000.jpg: cannot write the sheet: File too large\n"
                         "zorvik-cli make: stopped: Write failed: " +
                         r.out + ": File too large\n");
}

}  // namespace
}  // namespace zorvik
