// SPDX-License-Identifier: MIT
#include "reading/SpiHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/InstallPaths.h"
#include "reading/SpiSocket.h"
#include "reading/SpiTransferArea.h"

namespace zorvik {

namespace {

using namespace spihelper;
using Clock = std::chrono::steady_clock;

std::string SignalText(int signal) {
    const char* text = sigdescr_np(signal);
    return text != nullptr ? text : "signal " + std::to_string(signal);
}

std::string Seconds(int64_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// How often a call's CPU time is looked at while the host waits for its answer.
constexpr int kCpuCheckMs = 100;

// The CPU time a process has used (all its threads, those ended included), in milliseconds;
// -1 when it cannot be read.
int64_t CpuMs(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

std::string DefaultSpiHelperProgram() { return SpiHelperProgramFor(RunningProgramFile()); }

TSpiHelper::TSpiHelper(TSpiHostOptions options, std::vector<std::string> pluginPaths,
                       TSpiSpawner& spawner, std::vector<uint8_t> expectedFlags)
    : options_(std::move(options)),
      paths_(std::move(pluginPaths)),
      expectedFlags_(std::move(expectedFlags)),
      spawner_(spawner) {
    if (options_.helperProgram.empty()) options_.helperProgram = DefaultSpiHelperProgram();
}

TSpiHelper::~TSpiHelper() { Stop(); }

void TSpiHelper::Spawn() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        throw ESpiHelperFailure("Cannot start the Susie plug-in helper: " +
                                std::string(std::strerror(errno)));
    }
    // The helper's stdout and stderr: a pipe of its own, passed on by output_.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        const int error = errno;
        close(pair[0]);
        close(pair[1]);
        throw ESpiHelperFailure("Cannot start the Susie plug-in helper: " +
                                std::string(std::strerror(error)));
    }
    // A call that uses up its CPU time is stopped by the host; the helper's limit backs that up.
    const int cpuSeconds = options_.timeoutMs / 1000 + 2;
    std::vector<std::string> args{options_.helperProgram, "3",
                                  std::to_string(options_.addressSpaceBytes),
                                  std::to_string(cpuSeconds)};
    args.insert(args.end(), paths_.begin(), paths_.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int forkError = 0;
    // Forked on the spawner thread: the helper's death signal follows the thread that forked it.
    spawner_.Run([&] {
        pid = fork();
        if (pid < 0) forkError = errno;
        if (pid != 0) return;
        // Only async-signal-safe calls between fork and exec: this process may have threads.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // A process group of its own: a terminal's Ctrl+C or a signal to the program's group is
        // the program's to handle; it ends its helpers itself. Output to the terminal from
        // outside its foreground group must not stop the helper.
        setpgid(0, 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGTTOU, &ignore, nullptr);
        // Nothing of the host but the socket goes along: no input to take from the program, and
        // output only into the helper's own pipe, never into the program's streams (a picture
        // written to stdout, a log file given as stderr).
        const int null = open("/dev/null", O_RDONLY);  // closed below unless it is fd 0
        if (null < 0 || dup2(null, 0) != 0 || dup2(out[1], 1) != 1 || dup2(out[1], 2) != 2) {
            _exit(127);
        }
        if (pair[1] == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (dup2(pair[1], 3) != 3) {
            _exit(127);
        }
        syscall(SYS_close_range, 4U, ~0U, 0U);
        execv(argv[0], argv.data());
        _exit(127);
    });
    if (pid < 0) {
        for (const int fd : {pair[0], pair[1], out[0], out[1]}) close(fd);
        throw ESpiHelperFailure("Cannot start the Susie plug-in helper: " +
                                std::string(std::strerror(forkError)));
    }
    close(pair[1]);
    close(out[1]);
    pid_ = pid;
    // The helper's CPU time is what a call is limited by (a helper reading its picture while
    // others run beside it takes longer, not more); a clock that cannot be had leaves the
    // wall-clock backstop alone.
    hasCpuClock_ = clock_getcpuclockid(pid, &cpuClock_) == 0;
    callCpuStart_ = 0;
    socket_ = pair[0];
    output_.Attach(out[0], STDERR_FILENO);
}

const TSpiHelloReply& TSpiHelper::Start() {
    if (pid_ > 0) return hello_;
    Spawn();
    // The relay first: from here on it is ours to reap.
    TSpiRelayHello relay{};
    int fd = -1;
    Receive(&relay, sizeof(relay), &fd);
    if (fd >= 0) close(fd);
    // Its pid is taken only when it is a child of this process (else it is no relay of ours);
    // WNOWAIT leaves it to be reaped by Stop.
    siginfo_t info{};
    if (relay.magic != kRelayMagic || relay.pid <= 0 || relay.pid == pid_ ||
        waitid(P_PID, static_cast<id_t>(relay.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        Fail("The Susie plug-in helper answered out of turn");
    }
    relayPid_ = relay.pid;

    TSpiHelloReply hello{};
    Receive(&hello, sizeof(hello), &fd);
    if (fd >= 0) {
        close(fd);
        Fail("The Susie plug-in helper answered out of turn");
    }
    if (hello.magic != kHelloMagic || hello.count != paths_.size()) {
        Fail("The Susie plug-in helper answered out of turn");
    }
    hello.failure[sizeof(hello.failure) - 1] = '\0';
    hello.refused[sizeof(hello.refused) - 1] = '\0';
    if (expectedFlags_.empty()) {
        expectedFlags_.assign(hello.flags, hello.flags + paths_.size());
    } else if (!std::equal(expectedFlags_.begin(), expectedFlags_.end(), hello.flags)) {
        Fail("The Susie plug-in folder changed since start-up");
    }
    hello_ = hello;
    return hello_;
}

bool TSpiHelper::Unclean() const {
    pollfd p{socket_, POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}

TSpiReply TSpiHelper::Call(TSpiRequest& request, int fdToSend) {
    // A message waiting before we asked came out of turn, and a closed socket means a helper
    // that ended between calls: neither is this call's business, a fresh helper answers it.
    if (pid_ > 0 && Unclean()) Stop();
    TSpiReply reply = Exchange(request, fdToSend);
    if (reply.sequence == 0 && reply.status == TSpiReadStatus::OutOfTurn) {
        // The worker spoke between calls and the relay ended the helper before it passed this
        // request on: ask a fresh one.
        Stop();
        reply = Exchange(request, fdToSend);
    }
    return reply;
}

TSpiReply TSpiHelper::Exchange(TSpiRequest& request, int fdToSend) {
    Start();
    output_.NewCall();
    callCpuStart_ = hasCpuClock_ ? CpuMs(cpuClock_) : -1;
    request.sequence = ++sequence_;
    if (!SendSpiMessage(socket_, &request, sizeof(request), fdToSend)) {
        Fail(EndReason());
    }
    TSpiReply reply{};
    int fd = -1;
    Receive(&reply, sizeof(reply), &fd);
    reply.infoBuffer[kInfoBufferSize - 1] = '\0';
    reply.refused[sizeof(reply.refused) - 1] = '\0';
    if (reply.sequence == 0 && reply.status == TSpiReadStatus::OutOfTurn) {
        if (fd >= 0) close(fd);
        return reply;
    }
    if (reply.sequence != request.sequence) {
        if (fd >= 0) close(fd);
        Fail("The Susie plug-in helper answered out of turn");
    }
    if (reply.status == TSpiReadStatus::Refused) {
        if (fd >= 0) close(fd);
        Fail(std::string("The Susie plug-in's answer was refused: ") + reply.refused);
    }
    // A transfer area comes only with a read's picture, and only when the reply announces one.
    const bool areaExpected =
        request.op == TSpiOp::Read && reply.status == TSpiReadStatus::Ok && reply.areaBytes != 0;
    if (fd >= 0 && !areaExpected) {
        close(fd);
        Fail("The Susie plug-in's answer was refused: a transfer area out of turn");
    }
    if (fd < 0 && reply.areaBytes != 0) {
        Fail("The Susie plug-in's answer was refused: a transfer area announced but not sent");
    }
    if (fd >= 0) AdoptArea(fd, reply);
    output_.Drain();
    return reply;
}

void TSpiHelper::Receive(void* data, size_t size, int* fd) {
    *fd = -1;
    const int64_t wallMs = SpiWallBackstopMs(options_.timeoutMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(wallMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            Fail("The Susie plug-in did not answer within " + Seconds(wallMs) + " and was stopped");
        }
        const int64_t used = callCpuStart_ >= 0 ? CpuMs(cpuClock_) - callCpuStart_ : -1;
        if (callCpuStart_ >= 0 && used > options_.timeoutMs) {
            Fail("The Susie plug-in used more than " + Seconds(options_.timeoutMs) +
                 " of CPU time and was stopped");
        }
        pollfd p[2] = {{socket_, POLLIN, 0}, {output_.Descriptor(), POLLIN, 0}};
        const int wait = static_cast<int>(std::min<int64_t>(left, kCpuCheckMs));
        const int ready = poll(p, output_.Descriptor() >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the limits above decide
        if (p[1].revents != 0) output_.Drain();
        if (p[0].revents != 0) break;
    }
    const ssize_t got = ReceiveSpiMessage(socket_, data, size, fd);
    // Gone, or reset as it went with our request unread: why it ended is the reason.
    if (got == 0 || (got < 0 && errno != EMSGSIZE)) Fail(EndReason());
    if (got != static_cast<ssize_t>(size)) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
        Fail("The Susie plug-in helper answered out of turn");
    }
}

std::string TSpiHelper::EndReason() {
    if (pid_ <= 0) return "The Susie plug-in helper is not running";
    // The relay ends by itself when the worker does; a relay ended by a signal is the cause. Our
    // socket closes as the relay's descriptors do, a moment before the relay becomes waitable:
    // give it that moment, or its death would be taken for the worker's ending.
    siginfo_t relay{};
    for (int i = 0; i < 1000 && relayPid_ > 0; ++i) {
        relay = {};
        if (waitid(P_PID, static_cast<id_t>(relayPid_), &relay, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            relay.si_pid == relayPid_) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (relayPid_ > 0 && relay.si_pid == relayPid_ &&
        (relay.si_code == CLD_KILLED || relay.si_code == CLD_DUMPED)) {
        Stop();
        return "The Susie plug-in helper's relay ended (" + SignalText(relay.si_status) + ")";
    }
    // The socket closes as the process exits; give it a moment to become waitable.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {
        done = waitpid(pid_, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (done == 0) {
        kill(pid_, SIGKILL);
        done = waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (done < 0) return "The Susie plug-in helper ended";
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU) return "The Susie plug-in used up its CPU time and was stopped";
        if (signal == SIGSYS) {
            return "The Susie plug-in was stopped by its sandbox (a forbidden system call)";
        }
        return "The Susie plug-in crashed (" + SignalText(signal) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        return "Cannot start the Susie plug-in helper " + options_.helperProgram;
    }
    return "The Susie plug-in helper ended (exit status " +
           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

void TSpiHelper::Fail(const std::string& reason) {
    Stop();
    throw ESpiHelperFailure(reason);
}

void TSpiHelper::AdoptArea(int fd, const TSpiReply& reply) {
    // Plug-in memory: its size and seals are checked before anything is mapped, and nothing is
    // populated up front (a forged size would otherwise claim that much of our memory at once).
    const std::string refused = CheckTransferArea(fd, reply);
    if (!refused.empty()) {
        close(fd);
        Fail("The Susie plug-in's answer was refused: " + refused);
    }
    const auto size = static_cast<size_t>(reply.areaBytes);
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) Fail("The Susie plug-in helper's answer does not fit in memory");
    DropArea();
    area_ = static_cast<const uint8_t*>(map);
    areaSize_ = size;
}

void TSpiHelper::DropArea() {
    if (area_ != nullptr) munmap(const_cast<uint8_t*>(area_), areaSize_);
    area_ = nullptr;
    areaSize_ = 0;
}

void TSpiHelper::Stop() {
    DropArea();
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
    for (pid_t* pid : {&pid_, &relayPid_}) {
        if (*pid <= 0) continue;
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
    output_.Close();
}

}  // namespace zorvik
