// SPDX-License-Identifier: MIT
// `zorvik-cli make` in scripts: the stop signals (SIGINT, SIGHUP, SIGTERM) sent to its whole
// process group while its plug-ins run in helpers, a reader of its lines that goes away
// (| head -1), and a standard output that cannot be written. Each time every sheet the run
// writes is whole, its pages are chained, and the status says what happened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Stem(const std::string& sheet) { return sheet.substr(0, sheet.size() - 4); }

// The sheets (bare names, in run order) have their pages in out, and the pages form one chain:
// each links Back to the one before and Next to the one after, the ends to nothing.
void ExpectChainedPages(const std::string& out, const std::vector<std::string>& sheets) {
    for (size_t k = 0; k < sheets.size(); ++k) {
        const std::string page = test::ReadFileText(out + "/" + Stem(sheets[k]) + ".html");
        const std::string next =
            k + 1 < sheets.size() ? "HREF= \"" + Stem(sheets[k + 1]) + ".html\" >Next<" : ">Next<";
        EXPECT_EQ(page.find(next) != std::string::npos, k + 1 < sheets.size()) << sheets[k];
        if (k > 0) {
            EXPECT_NE(page.find("HREF= \"" + Stem(sheets[k - 1]) + ".html\" >Back<"),
                      std::string::npos)
                << sheets[k];
        } else {
            EXPECT_NE(page.find("<!-- Back not Exists  -->"), std::string::npos);
        }
    }
}

// The names in folder.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

struct StopCase {
    int signo;
    int status;
    const char* word;  // of the stop line on stderr
};

class MakeStopSignal : public ::testing::TestWithParam<StopCase> {};

// The signal goes to the whole process group, as a terminal's Ctrl+C or a hang-up does; the
// plug-ins run in helpers of their own groups, so only zorvik-cli sees it: no picture of a kept
// sheet fails, and the helpers end with the program.
TEST_P(MakeStopSignal, StopsAfterThePictureInHandWithTheSignalsStatus) {
    const StopCase c = GetParam();
    TempDir dir;
    const std::string plugins = dir.File("plugins"), out = dir.File("out");
    fs::create_directories(plugins);
    fs::create_directories(out);
    fs::copy_file(std::string(ZORVIK_TEST_SPI_DIR) + "/misbehaving.spi",
                  plugins + "/misbehaving.spi");
    test::WriteFileText(dir.File("susieplg.cnf"), plugins + "\n");
    // 50 ms a picture: the run lasts seconds, the signal lands after the first sheet's line.
    std::vector<std::string> args{ZORVIK_CLI_PATH, "make", "--home", dir.Path(), "--out", out,
                                  "--grid",        "2x2",  "--html", "--prefix", "S"};
    for (int i = 0; i < 200; ++i) {
        args.push_back(dir.File("p" + std::to_string(i) + ".bad"));
        test::WriteFileText(args.back(), "ZBAD slow\n@");
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int outPipe[2], errPipe[2];
    ASSERT_EQ(pipe(outPipe), 0);
    ASSERT_EQ(pipe(errPipe), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);  // either side may run first
    close(outPipe[1]);
    close(errPipe[1]);
    FILE* output = fdopen(outPipe[0], "r");
    ASSERT_NE(output, nullptr);
    std::vector<std::string> lines;
    char buffer[4096];
    bool signalled = false;
    while (std::fgets(buffer, sizeof buffer, output)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
        if (lines.size() == 2 && !signalled) {  // the folder, then the first sheet
            ASSERT_EQ(kill(-pid, c.signo), 0);
            signalled = true;
        }
    }
    std::fclose(output);
    std::string err;
    for (ssize_t n = 0; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
    close(errPipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), c.status);

    const std::vector<std::string> sheets(lines.begin() + 1, lines.end());
    ASSERT_FALSE(sheets.empty());
    EXPECT_LT(sheets.size(), 50u);  // stopped before the end
    // Every picture of the kept sheets was read: the helpers never saw the signal.
    EXPECT_EQ(err, "zorvik-cli make: " + std::string(c.word) + " after " +
                       std::to_string(sheets.size()) + " sheet(s)\n");
    std::set<std::string> expected;
    for (const std::string& s : sheets) {
        expected.insert(s);
        expected.insert(Stem(s) + ".html");
    }
    EXPECT_EQ(FilesIn(out), expected);  // no partial or temporary file
    ExpectChainedPages(out, sheets);
}

INSTANTIATE_TEST_SUITE_P(Signals, MakeStopSignal,
                         ::testing::Values(StopCase{SIGINT, 130, "interrupted"},
                                           StopCase{SIGHUP, 129, "hung up"},
                                           StopCase{SIGTERM, 143, "terminated"}));

// Ten sheets of large pictures: the run goes on long after the first line.
struct PipeRun {
    TempDir dir;
    std::string home = dir.File("home"), out = dir.File("out");
    std::vector<std::string> pictures;
    PipeRun() {
        fs::create_directories(home);
        fs::create_directories(out);
        const std::string picture = dir.File("p.png");
        test::WriteFileBytes(picture, test::SolidPng(1600, 1200, 30, 90, 200));
        for (int i = 0; i < 40; ++i) {
            pictures.push_back(dir.File("p" + std::to_string(i) + ".png"));
            fs::create_hard_link(picture, pictures.back());
        }
    }
    // A shell command line: zorvik-cli make of the pictures, then tail.
    test::CliResult Shell(const std::string& flags, const std::string& tail) {
        std::string command = "\"$0\" make --home \"$1\" --out \"$2\" --grid 2x2 --html " + flags;
        for (const std::string& p : pictures) command += " '" + p + "'";
        return test::RunProgram({"/bin/bash", "-c", command + tail, ZORVIK_CLI_PATH, home, out});
    }
    std::vector<std::string> Sheets() const {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) names.push_back("THUMB-0000" + std::to_string(i) + ".jpg");
        return names;
    }
};

TEST(MakeStdout, AReaderThatGoesAwayEndsThePrintingNotTheRun) {
    PipeRun r;
    // head takes the first line and leaves; the sheet lines after it meet a closed pipe.
    const test::CliResult piped = r.Shell("", " | head -1; echo \"status ${PIPESTATUS[0]}\"");
    EXPECT_EQ(piped.out, r.out + "\nstatus 1\n");
    EXPECT_EQ(piped.err, "zorvik-cli make: cannot write to standard output: Broken pipe\n");
    const std::vector<std::string> sheets = r.Sheets();
    std::set<std::string> expected;
    for (const std::string& s : sheets) {
        expected.insert(s);
        expected.insert(Stem(s) + ".html");
    }
    EXPECT_EQ(FilesIn(r.out), expected);
    ExpectChainedPages(r.out, sheets);
}

TEST(MakeStdout, AnOutputThatCannotBeWrittenFailsTheRunAtTheEnd) {
    struct Case {
        const char* redirect;
        const char* flags;
        const char* reason;
    };
    for (const Case& c : {Case{" > /dev/full", "--json", "No space left on device"},
                          Case{" > /dev/full", "", "No space left on device"},
                          Case{" >&-", "", "Bad file descriptor"}}) {
        PipeRun r;
        r.pictures.resize(5);  // two sheets are enough here
        const test::CliResult run = r.Shell(c.flags, std::string(c.redirect) + "; echo $?");
        EXPECT_EQ(run.out, "1\n") << c.redirect << c.flags;
        EXPECT_EQ(run.err, "zorvik-cli make: cannot write to standard output: " +
                               std::string(c.reason) + "\n")
            << c.redirect << c.flags;
        const std::vector<std::string> sheets{"THUMB-00000.jpg", "THUMB-00001.jpg"};
        EXPECT_EQ(FilesIn(r.out), (std::set<std::string>{"THUMB-00000.html", "THUMB-00000.jpg",
                                                         "THUMB-00001.html", "THUMB-00001.jpg"}))
            << c.redirect << c.flags;
        ExpectChainedPages(r.out, sheets);
    }
}

}  // namespace
}  // namespace zorvik
