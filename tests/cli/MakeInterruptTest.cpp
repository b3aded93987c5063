// SPDX-License-Identifier: MIT
// Ctrl+C during `zorvik-cli make`: the run stops after the picture in hand, exits with 130, and
// leaves the sheets it wrote with their pages chained and nothing half-written.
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

#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(MakeInterrupt, CtrlCKeepsTheWrittenSheetsAndExitsWith130) {
    TempDir dir;
    const std::string home = dir.File("home"), out = dir.File("out");
    fs::create_directories(home);
    fs::create_directories(out);
    // Many sheets of large pictures (links to one file), so the run is still going when the
    // signal arrives after the first sheet.
    const std::string picture = dir.File("p.png");
    test::WriteFileBytes(picture, test::SolidPng(1600, 1200, 200, 40, 40));
    std::vector<std::string> args{ZORVIK_CLI_PATH, "make", "--home", home,       "--out", out,
                                  "--grid",        "2x2",  "--html", "--prefix", "T"};
    for (int i = 0; i < 400; ++i) {
        const std::string name = dir.File("p" + std::to_string(i) + ".png");
        fs::create_hard_link(picture, name);
        args.push_back(name);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(pipeFds[1], 1);
        dup2(devnull, 2);
        close(pipeFds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    FILE* output = fdopen(pipeFds[0], "r");
    ASSERT_NE(output, nullptr);
    std::vector<std::string> lines;
    char buffer[4096];
    bool signalled = false;
    while (std::fgets(buffer, sizeof buffer, output)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
        // Line 0 is the output folder; line 1 the first sheet.
        if (lines.size() == 2 && !signalled) {
            kill(pid, SIGINT);
            signalled = true;
        }
    }
    std::fclose(output);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);

    const std::vector<std::string> sheets(lines.begin() + 1, lines.end());
    ASSERT_FALSE(sheets.empty());
    EXPECT_LT(sheets.size(), 100u);  // stopped well before the end
    std::set<std::string> expected, found;
    for (const std::string& s : sheets) {
        expected.insert(s);
        expected.insert(s.substr(0, s.size() - 4) + ".html");
    }
    for (const auto& e : fs::directory_iterator(out)) found.insert(e.path().filename().string());
    EXPECT_EQ(found, expected);  // no partial or temporary file
    for (size_t k = 0; k < sheets.size(); ++k) {
        const std::string page =
            test::ReadFileText(out + "/" + sheets[k].substr(0, sheets[k].size() - 4) + ".html");
        EXPECT_EQ(page.find(">Next<") != std::string::npos, k + 1 < sheets.size()) << k;
    }
}

}  // namespace
}  // namespace zorvik
