// SPDX-License-Identifier: MIT
// The plug-ins in sandboxed helper processes: whatever a plug-in does wrong fails that one read
// with its reason, the program goes on, and the next picture reads (tests/plugins'
// misbehaving.spi does what each picture asks).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
        spi_ = Host("misbehaving.spi");
        ASSERT_EQ(spi_->Plugins().size(), 1u) << spi_->LoadFailure();
    }

    // A host over a folder holding the one test plug-in.
    std::unique_ptr<TSpiload> Host(const std::string& plugin) {
        const std::string folder = dir_.File("plugins-" + plugin);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(ZORVIK_TEST_SPI_DIR) + "/" + plugin,
                                   folder + "/" + plugin);
        TSpiHostOptions options = test::TestHostOptions();
        options.timeoutMs = 1000;
        options.addressSpaceBytes = uint64_t{256} << 20;
        auto spi = std::make_unique<TSpiload>(options);
        spi->LoadPlugins(folder);
        return spi;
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
        // A call is limited by the CPU time it uses; one that waits is stopped only by the
        // far longer wall-clock backstop, and one that waits less gives its picture.
        {"loop", "The Susie plug-in used more than 1 s of CPU time and was stopped"},
        {"probe-loop", "The Susie plug-in used more than 1 s of CPU time and was stopped"},
        {"sleep", "The Susie plug-in did not answer within 6 s and was stopped"},
        {"nap", ""},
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
        EXPECT_EQ(target.Empty(), !c.reason.empty());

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
    EXPECT_EQ(spi_->HelperFailure(),
              "The Susie plug-in used more than 1 s of CPU time and was stopped");
    ASSERT_TRUE(spi_->Probe(Picture("c.bad", "ok")));
    EXPECT_TRUE(spi_->ReadPicture());
    EXPECT_EQ(spi_->HelperFailure(), "");
}

// A TCP port on 127.0.0.1 that listens, to see whether anyone connected.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no listening socket";
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    int Port() const { return port_; }
    bool Connected() const { return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC) >= 0; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A process that has nothing to do with the program (it waits until the test lets it go).
class Bystander {
public:
    Bystander() {
        if (pipe(pipe_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            char c;
            close(pipe_[1]);
            while (read(pipe_[0], &c, 1) < 0) {
            }
            _exit(0);
        }
        close(pipe_[0]);
    }
    ~Bystander() {
        close(pipe_[1]);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }
    bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    int pipe_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// The resident memory of this process in MiB.
long ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    }
    return -1;
}

// Each attack of a plug-in call, on the program, another process, the program's error stream or
// the helper's socket, and the same from a thread the plug-in starts: it fails inside the
// helper, the reason names what was refused, the program and the other process live, nobody
// connected, and the next picture reads.
TEST_F(SpiloadSandbox, AttacksOfACallFailInsideTheHelperWithWhatWasRefused) {
    Listener listener;
    Bystander other;
    const std::string host = std::to_string(getpid());
    const std::string bystander = std::to_string(other.Pid());
    const std::string port = std::to_string(listener.Port());
    const std::string failed = "The Susie plug-in failed to read this file; its sandbox refused ";
    const std::string answer = "The Susie plug-in's answer was refused: ";
    struct Case {
        std::string command;
        std::string reason;
    };
    const Case cases[] = {
        {"setown " + host, failed + "fcntl F_SETOWN"},
        {"setsig", failed + "fcntl F_SETSIG"},
        {"async", failed + "fcntl F_SETFL O_ASYNC"},
        {"sigio-kill " + host, failed + "fcntl F_SETOWN"},
        {"sigio-kill " + bystander, failed + "fcntl F_SETOWN"},
        {"prlimit-set " + host, failed + "prlimit64 of another process"},
        {"prlimit-get " + bystander, failed + "prlimit64 of another process"},
        {"truncate-stderr", failed + "ftruncate of an inherited descriptor"},
        {"seek-stderr", failed + "lseek of an inherited descriptor"},
        {"fork", failed + "starting a process"},
        {"connect " + port, failed + "opening a network socket"},
        {"thread sigio-kill " + host, failed + "fcntl F_SETOWN"},
        {"thread prlimit-set " + bystander, failed + "prlimit64 of another process"},
        {"thread fork", failed + "starting a process"},
        {"thread connect " + port, failed + "opening a network socket"},
        {"forge-huge", answer + "a transfer area of 5120 MiB for 56 bytes of picture"},
        {"forge-seals", answer + "a transfer area not sealed against resizing"},
        {"forge-turn", answer + "a transfer area out of turn"},
        {"forge-garbage", answer + "an answer out of turn"},
        {"probe-forge-turn", answer + "a transfer area out of turn"},
    };
    const long residentBefore = ResidentMiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Bitmap target(3, 3);
        EXPECT_EQ(Read(Picture("bad.bad", c.command), target), c.reason);
        EXPECT_TRUE(target.Empty());
        EXPECT_TRUE(other.Alive());

        const std::string good = Picture("good.bad", "ok", static_cast<char>(0x40));
        ASSERT_EQ(Read(good, target), "");
        EXPECT_EQ(target.PixelColor(1, 1), RGBColor(0x40, 0x40, 0x40));
    }
    EXPECT_FALSE(listener.Connected());
    // The forged 5 GiB area was never mapped here.
    EXPECT_LT(ResidentMiB() - residentBefore, 64);
}

// What the plug-in writes on its error stream reaches the program's, as lines of the helper.
TEST_F(SpiloadSandbox, APluginsMessagesArePassedOnAsLines) {
    testing::internal::CaptureStderr();
    Bitmap target;
    const std::string reason = Read(Picture("say.bad", "write-stderr"), target);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reason, "");
    EXPECT_EQ(said, "zorvik-spi-host: a message?[2J from the plug-in\n");
}

// A plug-in's constructor runs closed in: reading a file, writing one, connecting and starting a
// process fail as it loads (the first refusal is reported), and the thread it leaves behind is
// closed in as well when it later tries to copy a file out.
TEST_F(SpiloadSandbox, AttacksAsThePluginLoadsFailInsideTheHelper) {
    Listener listener;
    const std::string folder = dir_.File("attacks");
    std::filesystem::create_directories(folder);
    setenv("ZORVIK_TEST_ATTACK_DIR", folder.c_str(), 1);
    setenv("ZORVIK_TEST_ATTACK_PORT", std::to_string(listener.Port()).c_str(), 1);
    const std::unique_ptr<TSpiload> spi = Host("misbehaving_load.spi");
    unsetenv("ZORVIK_TEST_ATTACK_DIR");
    unsetenv("ZORVIK_TEST_ATTACK_PORT");

    ASSERT_EQ(spi->Plugins().size(), 1u) << spi->LoadFailure();
    EXPECT_EQ(spi->LoadFailure(), "");
    EXPECT_EQ(spi->LoadRefusal(), "opening /etc/passwd");
    EXPECT_EQ(spi->PluginInfoText(*spi->Plugins()[0], 1),
              "read:refused write:refused connect:refused fork:refused");
    EXPECT_FALSE(std::filesystem::exists(folder + "/written-at-load"));
    EXPECT_FALSE(listener.Connected());

    std::string reason;
    Bitmap target;
    EXPECT_TRUE(LoadPicture(target, Picture("copy.bad", "thread-copy"), spi.get(), &reason));
    EXPECT_EQ(reason,
              "The Susie plug-in failed to read this file; its sandbox refused opening "
              "/etc/passwd");
    EXPECT_FALSE(std::filesystem::exists(folder + "/copied"));
    EXPECT_FALSE(LoadPicture(target, Picture("good.bad", "ok", 'B'), spi.get(), &reason));
    EXPECT_EQ(target.PixelColor(0, 0), RGBColor('B', 'B', 'B'));
}

// The helper processes of this process (children named zorvik-spi-host: the workers and their
// relays), each with its process group.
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
    // Each group is a helper's own: its worker leads it, and its relay (a copy of the worker)
    // is the one other process in it.
    std::map<pid_t, int> members;
    for (const auto& [pid, group] : helpers) ++members[group];
    for (const auto& [pid, group] : helpers) {
        EXPECT_NE(group, getpgrp());
        EXPECT_EQ(members[group], 2) << "process " << pid;
    }
    for (const auto& [group, count] : members) {
        EXPECT_TRUE(std::any_of(helpers.begin(), helpers.end(),
                                [&](const auto& helper) { return helper.first == group; }))
            << "group " << group << " is led by no helper";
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
