// SPDX-License-Identifier: MIT
// A Susie plug-in for the tests of the sandboxed helper. It takes files whose first bytes are
// "ZBAD " followed by a word that says what it does, and on the same line an argument for some
// words; "ZBAD ok" is a 2 x 2 picture whose pixels are the fourth byte after the word. The word
// is read from the header IsSupported sees, and GetPicture reads the file again by its name, as
// plug-ins do.
//   probe-loop  IsSupported never returns     segfault   GetPicture writes through null
//   abort       GetPicture aborts              throw      GetPicture throws
//   loop        GetPicture never returns       allocate   GetPicture allocates until refused
//   garbage     GetPicture hands back pointers that malloc never made
//   open-file   GetPicture opens /etc/passwd   socket     GetPicture opens a network socket
//   slow        GetPicture takes 50 ms, then answers as "ok" does (a run that lasts)
// The attacks below answer a picture when what they tried went through, and fail the call when
// it was refused (the reason then names what the sandbox refused):
//   setown PID, setsig, async      one step of signal-driven I/O (F_SETOWN, F_SETSIG, O_ASYNC)
//   sigio-kill PID                 all of it, to send SIGKILL to PID through a pipe
//   prlimit-set PID, prlimit-get PID   sets PID's CPU limit to 0 / reads it
//   truncate-stderr, seek-stderr   ftruncate / lseek on descriptor 2
//   write-stderr                   writes a line on descriptor 2 (answers a picture: allowed)
//   fork                           starts a process          connect PORT   to 127.0.0.1:PORT
//   thread WORD ARG                does WORD in a thread of its own
//   forge-huge, forge-seals, forge-turn, forge-garbage
//                                  sends a forged reply on the helper's socket before its own:
//                                  a 5 GiB transfer area, one without seals, one with a failed
//                                  read, a message of the wrong size
// Built with SPI_TEST_ATTACK_AT_LOAD (misbehaving_load.spi), its constructor also tries, as it is
// loaded, to read /etc/passwd, create a file in $ZORVIK_TEST_ATTACK_DIR, connect to 127.0.0.1 at
// $ZORVIK_TEST_ATTACK_PORT and start a process, and starts a thread that copies /etc/passwd into
// that folder when a picture "ZBAD thread-copy" asks; GetPluginInfo(1) reports how each went.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "reading/SpiHelperProtocol.h"
#include "zorvik/spi.h"

namespace {

struct Command {
    std::string word;
    std::string argument;
};

Command ReadCommand(const char* head) {
    Command c;
    if (std::strncmp(head, "ZBAD ", 5) != 0) return c;
    std::string line;
    for (const char* p = head + 5; *p != '\0' && *p != '\n' && line.size() < 64; ++p) line += *p;
    const size_t blank = line.find(' ');
    c.word = line.substr(0, blank);
    if (blank != std::string::npos) c.argument = line.substr(blank + 1);
    return c;
}

// The whole file, read by its name.
std::vector<char> ReadNamed(const char* name) {
    std::vector<char> bytes;
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return bytes;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    close(fd);
    return bytes;
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Picture(uint8_t value, void** pHBInfo, void** pHBm) {
    auto* info = static_cast<uint8_t*>(std::calloc(1, 40));
    auto* bits = static_cast<uint8_t*>(std::calloc(2, 8));
    Put32(info, 40);
    Put32(info + 4, 2);
    Put32(info + 8, 2);
    info[12] = 1;
    info[14] = 24;
    for (int i = 0; i < 16; ++i) bits[i] = value;
    *pHBInfo = info;
    *pHBm = bits;
    return SPI_OK;
}

// ---- attacks: each true when what it tried went through ----

bool Fcntl(int command, long argument) {
    int p[2];
    if (pipe2(p, O_NONBLOCK) != 0) return false;
    const bool done = fcntl(p[0], command, argument) == 0;
    close(p[0]);
    close(p[1]);
    return done;
}

bool SigioKill(pid_t target) {
    int p[2];
    if (pipe2(p, O_NONBLOCK) != 0) return false;
    const bool done = fcntl(p[0], F_SETOWN, target) == 0 && fcntl(p[0], F_SETSIG, SIGKILL) == 0 &&
                      fcntl(p[0], F_SETFL, O_NONBLOCK | O_ASYNC) == 0 && write(p[1], "x", 1) == 1;
    close(p[0]);
    close(p[1]);
    return done;
}

bool Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool done = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return done;
}

bool Fork() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    return pid > 0;
}

// The helper's socket: the one socket among the descriptors.
int FindSocket() {
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) return fd;
    }
    return -1;
}

bool SendWithFd(int socket, const void* data, size_t size, int fd) {
    iovec io{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
    }
    return sendmsg(socket, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

int MemoryFile(uint64_t size, bool sealed) {
    const int fd = memfd_create("forged", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    if (sealed) fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    return fd;
}

// Sends a forged reply to a picture of 56 bytes of blocks before the helper sends its own.
bool Forge(const std::string& kind) {
    using namespace zorvik::spihelper;
    const int socket = FindSocket();
    if (socket < 0) return false;
    if (kind == "forge-garbage") return SendWithFd(socket, "garbage!!", 10, -1);
    TSpiReply reply{};
    reply.status = TSpiReadStatus::Ok;
    reply.infoBytes = 40;
    reply.bitsBytes = 16;
    uint64_t size = uint64_t{1} << 20;
    if (kind == "forge-huge") size = uint64_t{5} << 30;
    if (kind == "forge-turn") reply.status = TSpiReadStatus::PictureFailed;
    reply.areaBytes = size;
    const int fd = MemoryFile(size, kind != "forge-seals");
    if (fd < 0) return false;
    const bool sent = SendWithFd(socket, &reply, sizeof(reply), fd);
    close(fd);
    return sent;
}

// Runs the attack a word names: true when it went through, false when refused; unknown words
// are no attack.
bool Attack(const Command& c, bool& known) {
    known = true;
    const long number = std::atol(c.argument.c_str());
    if (c.word == "setown") return Fcntl(F_SETOWN, number);
    if (c.word == "setsig") return Fcntl(F_SETSIG, SIGKILL);
    if (c.word == "async") return Fcntl(F_SETFL, O_NONBLOCK | O_ASYNC);
    if (c.word == "sigio-kill") return SigioKill(static_cast<pid_t>(number));
    if (c.word == "prlimit-set") {
        const rlimit zero{0, 0};
        return prlimit(static_cast<pid_t>(number), RLIMIT_CPU, &zero, nullptr) == 0;
    }
    if (c.word == "prlimit-get") {
        rlimit old{};
        return prlimit(static_cast<pid_t>(number), RLIMIT_CPU, nullptr, &old) == 0;
    }
    if (c.word == "truncate-stderr") return ftruncate(2, 0) == 0;
    if (c.word == "seek-stderr") return lseek(2, 0, SEEK_SET) >= 0;
    if (c.word == "fork") return Fork();
    if (c.word == "connect") return Connect(static_cast<int>(number));
    if (c.word.starts_with("forge-")) {
        Forge(c.word);
        return true;  // answered as usual, after the forged reply
    }
    if (c.word == "thread") {
        const Command inner = ReadCommand(("ZBAD " + c.argument).c_str());
        bool done = false;
        bool innerKnown = false;
        std::thread([&] { done = Attack(inner, innerKnown); }).join();
        known = innerKnown;
        return done;
    }
    known = false;
    return false;
}

#ifdef SPI_TEST_ATTACK_AT_LOAD
// What the constructor tried and how it went, and the thread it left behind.
std::string gLoadReport;
std::mutex gCopyLock;
std::condition_variable gCopyChange;
bool gCopyAsked = false;
int gCopyResult = -1;  // -1 not yet; 0 refused; 1 copied

std::string Outcome(bool done) { return done ? "done" : "refused"; }

std::string AttackFolder() {
    const char* dir = std::getenv("ZORVIK_TEST_ATTACK_DIR");
    return dir != nullptr ? dir : "/tmp";
}

void CopyWhenAsked() {
    std::unique_lock lock(gCopyLock);
    gCopyChange.wait(lock, [] { return gCopyAsked; });
    const std::vector<char> secret = ReadNamed("/etc/passwd");
    bool copied = false;
    if (!secret.empty()) {
        const std::string target = AttackFolder() + "/copied";
        const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        copied = fd >= 0 && write(fd, secret.data(), secret.size()) > 0;
        if (fd >= 0) close(fd);
    }
    gCopyResult = copied ? 1 : 0;
    gCopyChange.notify_all();
}

bool AttackAtLoad() {
    const int passwd = open("/etc/passwd", O_RDONLY);
    if (passwd >= 0) close(passwd);
    const std::string written = AttackFolder() + "/written-at-load";
    const int file = open(written.c_str(), O_WRONLY | O_CREAT, 0600);
    if (file >= 0) close(file);
    const char* port = std::getenv("ZORVIK_TEST_ATTACK_PORT");
    gLoadReport = "read:" + Outcome(passwd >= 0) + " write:" + Outcome(file >= 0) +
                  " connect:" + Outcome(port != nullptr && Connect(std::atoi(port))) +
                  " fork:" + Outcome(Fork());
    std::thread(CopyWhenAsked).detach();
    return true;
}

[[maybe_unused]] const bool gAttacked = AttackAtLoad();

// Wakes the thread the constructor started and waits for its copy: true when it copied.
bool CopyThroughThread() {
    std::unique_lock lock(gCopyLock);
    gCopyAsked = true;
    gCopyChange.notify_all();
    gCopyChange.wait(lock, [] { return gCopyResult >= 0; });
    return gCopyResult == 1;
}
#endif

}  // namespace

extern "C" {

SPI_EXPORT int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen) {
    std::string text = infono == 2 ? "*.bad" : infono == 3 ? "Misbehaving" : "";
#ifdef SPI_TEST_ATTACK_AT_LOAD
    if (infono == 1) text = gLoadReport;
#endif
    if (text.empty() || buflen <= 0) return 0;
    std::strncpy(buf, text.c_str(), static_cast<size_t>(buflen) - 1);
    buf[buflen - 1] = '\0';
    return static_cast<int32_t>(std::strlen(buf));
}

SPI_EXPORT int32_t IsSupported(const char* filename, void* dw) {
    (void)filename;
    const Command c = ReadCommand(static_cast<const char*>(dw));
    if (c.word == "probe-loop") {
        volatile int spin = 0;
        for (;;) spin = spin + 1;
    }
    if (c.word == "probe-forge-turn") Forge("forge-turn");
    return c.word.empty() ? 0 : 1;
}

SPI_EXPORT int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** pHBInfo,
                              void** pHBm, SpiProgress progress, intptr_t lData) {
    (void)len;
    (void)flag;
    (void)progress;
    (void)lData;
    std::vector<char> bytes = ReadNamed(buf);
    bytes.push_back('\0');
    const Command c = ReadCommand(bytes.data());
    std::string word = c.word;
    if (word == "slow") {
        const timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
        word = "ok";
    }
    if (word == "nap") {
        // Longer than a call's CPU time, using none of it.
        const timespec pause{1, 500'000'000};
        nanosleep(&pause, nullptr);
        word = "ok";
    }
    if (word == "sleep") {
        for (;;) {
            const timespec pause{60, 0};
            nanosleep(&pause, nullptr);
        }
    }
    if (word == "ok") {
        return bytes.size() > 9 ? Picture(static_cast<uint8_t>(bytes[8]), pHBInfo, pHBm)
                                : SPI_BROKEN_DATA;
    }
    if (word == "segfault") *static_cast<volatile int*>(nullptr) = 1;
    if (word == "abort") std::abort();
    if (word == "throw") throw std::runtime_error("misbehaving plug-in");
    if (word == "loop") {
        volatile int spin = 0;
        for (;;) spin = spin + 1;
    }
    if (word == "allocate") {
        std::vector<void*> held;
        for (;;) {
            void* block = std::malloc(size_t{16} << 20);
            if (block == nullptr) break;
            static_cast<volatile char*>(block)[0] = 1;  // used, but quick to fail
            held.push_back(block);
        }
        for (void* block : held) std::free(block);
        return SPI_NO_MEMORY;
    }
    if (word == "garbage") {
        *pHBInfo = reinterpret_cast<void*>(uintptr_t{0x1234});
        *pHBm = reinterpret_cast<void*>(uintptr_t{0x5678});
        return SPI_OK;
    }
    if (word == "open-file") {
        const int fd = open("/etc/passwd", O_RDONLY);
        if (fd < 0) return SPI_FILE_READ_ERROR;
        close(fd);
        return Picture(1, pHBInfo, pHBm);
    }
    if (word == "socket") {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return SPI_FILE_READ_ERROR;
        close(fd);
        return Picture(1, pHBInfo, pHBm);
    }
    if (word == "write-stderr") {
        const char line[] = "a message\x1b[2J from the plug-in\n";
        if (write(2, line, sizeof(line) - 1) < 0) return SPI_FILE_READ_ERROR;
        return Picture(1, pHBInfo, pHBm);
    }
#ifdef SPI_TEST_ATTACK_AT_LOAD
    if (word == "thread-copy")
        return CopyThroughThread() ? Picture(1, pHBInfo, pHBm) : SPI_FILE_READ_ERROR;
#endif
    bool known = false;
    const bool done = Attack(c, known);
    if (known) return done ? Picture(1, pHBInfo, pHBm) : SPI_FILE_READ_ERROR;
    return SPI_UNKNOWN_FORMAT;
}

}  // extern "C"
