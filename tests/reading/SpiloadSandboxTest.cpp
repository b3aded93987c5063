// SPDX-License-Identifier: MIT
// The plug-ins in sandboxed helper processes: whatever a plug-in does wrong fails that one read
// with its reason, the program goes on, and the next picture reads (tests/plugins'
// misbehaving.spi does what each picture asks).
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SpiTestMode.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "reading/LoadPicture.h"
#include "reading/Spiload.h"
#include "spihost/Sandbox.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;
using test::WriteFileText;

class SpiloadSandbox : public testing::Test {
protected:
    void SetUp() override {
        if (test::TestHostOptions().inProcess) GTEST_SKIP() << "these plug-ins would end the test";
        const std::string folder = dir_.File("plugins");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(ZORVIK_TEST_SPI_DIR) + "/misbehaving.spi",
                                   folder + "/misbehaving.spi");
        TSpiHostOptions options = test::TestHostOptions();
        options.timeoutMs = 1000;
        options.addressSpaceBytes = uint64_t{256} << 20;
        spi_ = std::make_unique<TSpiload>(options);
        spi_->LoadPlugins(folder);
        ASSERT_EQ(spi_->Plugins().size(), 1u) << spi_->LoadFailure();
    }

    std::string Picture(const std::string& name, const std::string& word, char value = 'A') {
        const std::string path = dir_.File(name);
        WriteFileText(path, "ZBAD " + word + "\n" + std::string(1, value));
        return path;
    }

    // Reads the picture through LoadPicture; the reason on failure, "" when it read.
    std::string Read(const std::string& path, Bitmap& target) {
        std::string reason;
        return LoadPicture(target, path, spi_.get(), &reason) ? reason : "";
    }

    TempDir dir_;
    std::unique_ptr<TSpiload> spi_;
};

TEST_F(SpiloadSandbox, EachMisbehaviourFailsOneReadWithItsReasonAndTheNextPictureReads) {
    struct Case {
        const char* word;
        std::string reason;
    };
    const std::string failed = "The Susie plug-in failed to read this file";
    const Case cases[] = {
        {"segfault", "The Susie plug-in crashed (Segmentation fault)"},
        {"abort", "The Susie plug-in crashed (Aborted)"},
        {"throw", "The Susie plug-in threw an exception"},
        {"loop", "The Susie plug-in did not answer within 1 s and was stopped"},
        {"probe-loop", "The Susie plug-in did not answer within 1 s and was stopped"},
        {"allocate", failed},
        {"garbage", "The Susie plug-in crashed (Segmentation fault)"},
        {"open-file", failed + "; its sandbox refused opening /etc/passwd"},
        {"socket", failed + "; its sandbox refused opening a network socket"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.word);
#ifdef ZORVIK_SANITIZED_BUILD
        // No address-space limit under the sanitizer (its shadow memory is larger), and its own
        // check of the garbage pointer ends the helper with its exit status.
        if (c.word == std::string("allocate")) continue;
        if (c.word == std::string("garbage"))
            c.reason = "The Susie plug-in helper ended (exit status 1)";
#endif
        Bitmap target(3, 3);
        EXPECT_EQ(Read(Picture("bad.bad", c.word), target), c.reason);
        EXPECT_TRUE(target.Empty());

        const std::string good = Picture("good.bad", "ok", static_cast<char>(0x40));
        ASSERT_EQ(Read(good, target), "");
        ASSERT_EQ(target.Width(), 2);
        EXPECT_EQ(target.PixelColor(1, 1), RGBColor(0x40, 0x40, 0x40));
    }
}

// The designed interface says the same through HelperFailure, and a probe of a crashing plug-in
// is no reader found.
TEST_F(SpiloadSandbox, ProbeAndReadPictureReportTheHelperFailure) {
    ASSERT_TRUE(spi_->Probe(Picture("a.bad", "segfault")));
    EXPECT_FALSE(spi_->ReadPicture());
    EXPECT_EQ(spi_->HelperFailure(), "The Susie plug-in crashed (Segmentation fault)");
    EXPECT_FALSE(spi_->Probe(Picture("b.bad", "probe-loop")));
    EXPECT_EQ(spi_->HelperFailure(), "The Susie plug-in did not answer within 1 s and was stopped");
    ASSERT_TRUE(spi_->Probe(Picture("c.bad", "ok")));
    EXPECT_TRUE(spi_->ReadPicture());
    EXPECT_EQ(spi_->HelperFailure(), "");
}

// The helper processes this process started (children named zorvik-spi-host), each with its
// process group.
std::vector<std::pair<pid_t, pid_t>> HelperProcessGroups() {
    std::vector<std::pair<pid_t, pid_t>> helpers;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid = 0; children >> pid;) {
            std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
            std::string stat;
            std::getline(statFile, stat);
            // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            if (stat.substr(open + 1, close - open - 1) != "zorvik-spi-host") continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0, group = 0;
            rest >> state >> parent >> group;
            helpers.emplace_back(pid, group);
        }
    }
    return helpers;
}

// A terminal's Ctrl+C goes to the program's process group; the helpers are not in it, so only
// the program decides when they end.
TEST_F(SpiloadSandbox, HelpersRunInProcessGroupsOfTheirOwn) {
    Bitmap target;
    ASSERT_EQ(Read(Picture("a.bad", "ok"), target), "");
    std::thread([&] {
        Bitmap other;
        EXPECT_EQ(Read(Picture("b.bad", "ok"), other), "");
    }).join();
    const auto helpers = HelperProcessGroups();
    ASSERT_FALSE(helpers.empty());
    for (const auto& [pid, group] : helpers) {
        EXPECT_EQ(group, pid);
        EXPECT_NE(group, getpgrp());
    }
}

// Waits until the thread tid of this process is gone for good: once the kernel has let go of it,
// everything its end sets off (signals to the processes it started) has happened.
void WaitUntilThreadGone(pid_t tid) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < 100000 && std::filesystem::exists(task); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_FALSE(std::filesystem::exists(task)) << "thread " << tid << " did not end";
}

// Several threads read at once, each on a helper of its own; one crashing helper spoils no other
// thread's picture. The helpers belong to the host, not to the thread that happened to start
// them: the threads of the first round start every helper (each begins with a picture that
// crashes its helper, the first of them the one LoadPlugins started) and end; the second round
// reads through the helpers those ended threads started.
TEST_F(SpiloadSandbox, ThreadsReadAtOnceOnHelpersOfTheirOwn) {
    constexpr int kThreads = 4;
    constexpr int kPictures = 4;
    constexpr int kRounds = 2;
    const auto bad = [](int i) { return i % kPictures == 0 || i % kPictures == 2; };
    std::vector<std::string> outcome(kRounds * kThreads * kPictures);
    for (int round = 0; round < kRounds; ++round) {
        std::barrier start(kThreads);
        std::vector<pid_t> tids(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, round, t] {
                tids[static_cast<size_t>(t)] = gettid();
                start.arrive_and_wait();
                for (int i = 0; i < kPictures; ++i) {
                    const int n = (round * kThreads + t) * kPictures + i;
                    const std::string path =
                        Picture("p" + std::to_string(n) + ".bad", bad(n) ? "segfault" : "ok",
                                static_cast<char>(n));
                    Bitmap target;
                    const std::string reason = Read(path, target);
                    outcome[static_cast<size_t>(n)] = !reason.empty() ? reason
                                                      : target.PixelColor(0, 0) == RGBColor(n, n, n)
                                                          ? "ok"
                                                          : "wrong pixels";
                }
            });
        }
        for (auto& thread : threads) thread.join();
        for (const pid_t tid : tids) WaitUntilThreadGone(tid);
    }
    for (int n = 0; n < kRounds * kThreads * kPictures; ++n) {
        EXPECT_EQ(outcome[static_cast<size_t>(n)],
                  bad(n) ? "The Susie plug-in crashed (Segmentation fault)" : "ok")
            << "picture " << n;
    }
}

}  // namespace
}  // namespace zorvik
