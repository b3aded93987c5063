// SPDX-License-Identifier: MIT
// A stand-in for zorvik-spi-host that answers the host as a broken or hostile helper would, to
// test what the host checks before it trusts a reply (tests/reading/SpiHelperTest.cpp). Its one
// "plug-in file" argument names what it does; it appends a line to $ZORVIK_FAKE_HELPER_LOG each
// time it starts. Like the real helper it has a relay, a sibling that only waits here.
//   good        a 2 x 2 picture in a sealed area of the announced size
//   huge        a sealed area of 5 GiB      larger     a sealed area of 64 MiB
//   mismatch    an area of 2 MiB announced as 1 MiB
//   unsealed    an area without seals       pipe       a pipe in place of the area
//   turn        an area with a failed read  unsent     an area announced, none sent
//   sequence    the reply numbered as another request
//   extra       a good reply, then a message out of turn (and "extra" in the log once sent)
//   notice      the relay's notice that the worker spoke out of turn, at its first start only
//   relay-crash the relay is killed; at the first request the worker ends once the relay is gone
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "reading/SpiHelperProtocol.h"
#include "reading/SpiSocket.h"

namespace {

using namespace zorvik;
using namespace zorvik::spihelper;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// A sibling process standing in for the relay: it lives as long as this one, or crashes at once;
// *gone then becomes readable (at its end) when it is gone.
pid_t StartRelay(bool crash, int* gone) {
    int p[2];
    int q[2];
    if (pipe(p) != 0 || pipe(q) != 0) return -1;
    const long pid = syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) {
        char c;
        syscall(SYS_close, p[1]);
        syscall(SYS_close, q[0]);
        if (crash) syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
        syscall(SYS_read, p[0], &c, 1);  // returns when this process is gone
        syscall(SYS_exit_group, 0);
    }
    close(p[0]);
    close(q[1]);
    *gone = q[0];
    return static_cast<pid_t>(pid);
}

int Area(uint64_t size, bool sealed) {
    const int fd = memfd_create("fake", MFD_ALLOW_SEALING);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) _exit(4);
    if (sealed) fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    // A 2 x 2 picture of 24 bits, 0x40 in every byte.
    uint8_t blocks[56] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    std::memset(blocks + 40, 0x40, 16);
    if (pwrite(fd, blocks, sizeof(blocks), 0) != static_cast<ssize_t>(sizeof(blocks))) _exit(4);
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const int socket = std::atoi(argv[1]);
    const std::string what = argv[4];
    bool firstStart = true;
    if (const char* log = std::getenv("ZORVIK_FAKE_HELPER_LOG")) {
        std::ifstream in(log);
        firstStart = !in.good() || in.peek() == std::ifstream::traits_type::eof();
        std::ofstream(log, std::ios::app) << "start\n";
    }
    int relayGone = -1;
    const TSpiRelayHello relay{kRelayMagic, StartRelay(what == "relay-crash", &relayGone)};
    SendSpiMessage(socket, &relay, sizeof(relay), -1);
    auto hello = std::make_unique<TSpiHelloReply>();
    hello->magic = kHelloMagic;
    hello->count = 1;
    hello->flags[0] = kKept;
    SendSpiMessage(socket, hello.get(), sizeof(*hello), -1);

    auto request = std::make_unique<TSpiRequest>();
    bool areaSent = false;
    for (;;) {
        int fd = -1;
        if (ReceiveSpiMessage(socket, request.get(), sizeof(*request), &fd) <= 0) return 0;
        if (fd >= 0) close(fd);
        TSpiReply reply{};
        reply.sequence = request->sequence;
        reply.status = TSpiReadStatus::Ok;
        reply.infoBytes = 40;
        reply.bitsBytes = 16;
        int area = -1;
        if (what == "relay-crash") {
            char c;
            while (read(relayGone, &c, 1) > 0) {
            }
            return 0;
        }
        if (what == "notice" && firstStart) {
            reply.sequence = 0;
            reply.status = TSpiReadStatus::OutOfTurn;
            SendSpiMessage(socket, &reply, sizeof(reply), -1);
            return 0;
        }
        if (what == "good" || what == "extra" || what == "notice" || what == "sequence") {
            if (!areaSent) {
                area = Area(kMiB, true);
                reply.areaBytes = kMiB;
                areaSent = true;
            }
            if (what == "sequence") reply.sequence = request->sequence + 1;
        } else if (what == "huge") {
            area = Area(uint64_t{5} << 30, true);
            reply.areaBytes = uint64_t{5} << 30;
        } else if (what == "larger") {
            area = Area(64 * kMiB, true);
            reply.areaBytes = 64 * kMiB;
        } else if (what == "mismatch") {
            area = Area(2 * kMiB, true);
            reply.areaBytes = kMiB;
        } else if (what == "unsealed") {
            area = Area(kMiB, false);
            reply.areaBytes = kMiB;
        } else if (what == "pipe") {
            int p[2];
            if (pipe(p) != 0) return 4;
            area = p[0];
            reply.areaBytes = kMiB;
        } else if (what == "turn") {
            area = Area(kMiB, true);
            reply.status = TSpiReadStatus::PictureFailed;
            reply.areaBytes = kMiB;
        } else if (what == "unsent") {
            reply.areaBytes = kMiB;
        }
        SendSpiMessage(socket, &reply, sizeof(reply), area);
        if (area >= 0) close(area);
        if (what == "extra") {
            SendSpiMessage(socket, "out of turn", 12, -1);
            if (const char* log = std::getenv("ZORVIK_FAKE_HELPER_LOG")) {
                std::ofstream(log, std::ios::app) << "extra\n";
            }
        }
    }
}
