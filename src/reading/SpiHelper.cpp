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

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/InstallPaths.h"
#include "reading/SpiSocket.h"

namespace zorvik {

namespace {

using namespace spihelper;
using Clock = std::chrono::steady_clock;

std::string SignalText(int signal) {
    const char* text = sigdescr_np(signal);
    return text != nullptr ? text : "signal " + std::to_string(signal);
}

std::string Seconds(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

std::string DefaultSpiHelperProgram() { return SpiHelperProgramFor(RunningProgramFile()); }

TSpiHelper::TSpiHelper(TSpiHostOptions options, std::vector<std::string> pluginPaths,
                       TSpiSpawner& spawner)
    : options_(std::move(options)), paths_(std::move(pluginPaths)), spawner_(spawner) {
    if (options_.helperProgram.empty()) options_.helperProgram = DefaultSpiHelperProgram();
}

TSpiHelper::~TSpiHelper() { Stop(); }

void TSpiHelper::Spawn() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        throw ESpiHelperFailure("Cannot start the Susie plug-in helper: " +
                                std::string(std::strerror(errno)));
    }
    // A call that runs past its time is stopped by the host; the CPU limit only backs that up.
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
        if (pair[1] == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (dup2(pair[1], 3) != 3) {
            _exit(127);
        }
        // Nothing of the host but the error stream and the socket goes along: no input to take
        // from the program, no output to mix into its own (a picture written to stdout).
        const int null = open("/dev/null", O_RDONLY);  // closed below unless it is fd 0
        if (null < 0 || dup2(null, 0) != 0 || dup2(2, 1) != 1) _exit(127);
        syscall(SYS_close_range, 4U, ~0U, 0U);
        execv(argv[0], argv.data());
        _exit(127);
    });
    if (pid < 0) {
        close(pair[0]);
        close(pair[1]);
        throw ESpiHelperFailure("Cannot start the Susie plug-in helper: " +
                                std::string(std::strerror(forkError)));
    }
    close(pair[1]);
    pid_ = pid;
    socket_ = pair[0];
}

const TSpiHelloReply& TSpiHelper::Start() {
    if (pid_ > 0) return hello_;
    Spawn();
    TSpiHelloReply hello{};
    int fd = -1;
    Receive(&hello, sizeof(hello), &fd);
    if (fd >= 0) close(fd);
    if (hello.magic != kHelloMagic || hello.count != paths_.size()) {
        Fail("The Susie plug-in helper answered out of turn");
    }
    hello_ = hello;
    return hello_;
}

TSpiReply TSpiHelper::Call(const TSpiRequest& request, int fdToSend, int& receivedFd) {
    receivedFd = -1;
    Start();
    if (!SendSpiMessage(socket_, &request, sizeof(request), fdToSend)) {
        Fail(EndReason());
    }
    TSpiReply reply{};
    Receive(&reply, sizeof(reply), &receivedFd);
    reply.infoBuffer[kInfoBufferSize - 1] = '\0';
    reply.refused[sizeof(reply.refused) - 1] = '\0';
    return reply;
}

void TSpiHelper::Receive(void* data, size_t size, int* fd) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            Fail("The Susie plug-in did not answer within " + Seconds(options_.timeoutMs) +
                 " and was stopped");
        }
        pollfd p{socket_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline check above decides
        break;
    }
    const ssize_t got = ReceiveSpiMessage(socket_, data, size, fd);
    if (got == 0) Fail(EndReason());
    if (got != static_cast<ssize_t>(size)) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
        Fail("The Susie plug-in helper answered out of turn");
    }
}

std::string TSpiHelper::EndReason() {
    if (pid_ <= 0) return "The Susie plug-in helper is not running";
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

void TSpiHelper::AdoptArea(int fd) {
    // Sealed against shrinking, so the helper cannot cut the pages from under our mapping.
    constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW;
    const int seals = fcntl(fd, F_GET_SEALS);
    struct stat st {};
    if (seals < 0 || (seals & kSeals) != kSeals || fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        Fail("The Susie plug-in helper answered out of turn");
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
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
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

}  // namespace zorvik
