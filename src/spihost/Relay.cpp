// SPDX-License-Identifier: MIT
#include "spihost/Relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "reading/SpiHelperProtocol.h"
#include "reading/SpiSocket.h"
#include "reading/SpiTransferArea.h"
#include "spihost/Sandbox.h"

namespace zorvik::spihelper {

namespace {

// The relay's descriptor number for its channel to the worker; the host's socket keeps its own.
constexpr int kRelayChannel = 4;

void Copy(char (&to)[kNoteBytes], const std::string& text) {
    std::strncpy(to, text.c_str(), sizeof(to) - 1);
    to[sizeof(to) - 1] = '\0';
}

// Tells the host that the worker's answer was refused, and why.
void Refuse(int host, uint64_t sequence, const std::string& why) {
    TSpiReply reply{};
    reply.sequence = sequence;
    reply.result = -1;
    reply.status = TSpiReadStatus::Refused;
    Copy(reply.refused, why);
    SendSpiMessage(host, &reply, sizeof(reply), -1);
}

// Why the worker's reply to request must not go on; empty when it may.
std::string CheckReply(const TSpiRequest& request, const TSpiReply& reply, int areaFd) {
    if (areaFd >= 0) {
        if (request.op != TSpiOp::Read || reply.status != TSpiReadStatus::Ok) {
            return "a transfer area out of turn";
        }
        return CheckTransferArea(areaFd, reply);
    }
    if (reply.areaBytes != 0) return "a transfer area announced but not sent";
    return "";
}

// One request through to the worker and its reply back; false when the relay must end.
bool PassOn(int host, int worker, const TSpiRequest& request, int pictureFd) {
    const bool sent = SendSpiMessage(worker, &request, sizeof(request), pictureFd);
    if (pictureFd >= 0) close(pictureFd);
    if (!sent) return false;  // the worker is gone: the host hears it from the closed socket

    TSpiReply reply{};
    int areaFd = -1;
    const ssize_t got = ReceiveSpiMessage(worker, &reply, sizeof(reply), &areaFd);
    // The worker is gone (killed with the request unread, its socket reset): the host hears it
    // from the closed socket and asks why.
    if (got == 0 || (got < 0 && errno != EMSGSIZE)) return false;
    const std::string refused = got != static_cast<ssize_t>(sizeof(reply))
                                    ? std::string("an answer out of turn")
                                    : CheckReply(request, reply, areaFd);
    if (!refused.empty()) {
        if (areaFd >= 0) close(areaFd);
        Refuse(host, request.sequence, refused);
        return false;
    }
    reply.sequence = request.sequence;
    const bool ok = SendSpiMessage(host, &reply, sizeof(reply), areaFd);
    if (areaFd >= 0) close(areaFd);
    return ok;
}

}  // namespace

bool StartRelay(int hostSocket) {
    if (hostSocket == kRelayChannel) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    // A sibling of this process rather than a child, so that the host reaps both. A copy of this
    // process as it is now: one thread, no plug-in and none of their libraries loaded; it goes on
    // with the relay's work only.
    const long pid = syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid < 0) {
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    if (pid == 0) {
        // The channel takes its number; nothing else of the worker's stays open (the plug-in
        // files, the worker's end).
        if (pair[1] != kRelayChannel && dup3(pair[1], kRelayChannel, 0) != kRelayChannel) _exit(1);
        for (int fd = 3; fd < kRelayChannel; ++fd) {
            if (fd != hostSocket) close(fd);
        }
        syscall(SYS_close_range, static_cast<unsigned>(kRelayChannel + 1), ~0U, 0U);
        CloseInRelay(hostSocket, kRelayChannel);
        RunRelay(hostSocket, kRelayChannel);
        _exit(0);
    }
    close(pair[1]);
    // The channel takes the socket's place; the host's socket lives on in the relay only.
    const bool ok = dup3(pair[0], hostSocket, O_CLOEXEC) == hostSocket;
    close(pair[0]);
    return ok;
}

void RunRelay(int host, int worker) {
    const TSpiRelayHello relayHello{kRelayMagic, static_cast<int32_t>(getpid())};
    if (!SendSpiMessage(host, &relayHello, sizeof(relayHello), -1)) return;

    auto hello = std::make_unique<TSpiHelloReply>();
    int fd = -1;
    const ssize_t got = ReceiveSpiMessage(worker, hello.get(), sizeof(*hello), &fd);
    if (fd >= 0) close(fd);
    if (fd >= 0 || got != static_cast<ssize_t>(sizeof(*hello))) return;
    if (!SendSpiMessage(host, hello.get(), sizeof(*hello), -1)) return;

    auto request = std::make_unique<TSpiRequest>();
    for (;;) {
        pollfd p[2] = {{worker, POLLIN, 0}, {host, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The worker first: whatever it says while no request is out is out of turn (or it has
        // ended). The host is told, so that it asks a new helper instead.
        if (p[0].revents != 0) {
            TSpiReply notice{};
            notice.sequence = 0;
            notice.result = -1;
            notice.status = TSpiReadStatus::OutOfTurn;
            Copy(notice.refused, "an answer out of turn");
            SendSpiMessage(host, &notice, sizeof(notice), -1);
            return;
        }
        if (p[1].revents == 0) continue;
        int pictureFd = -1;
        const ssize_t n = ReceiveSpiMessage(host, request.get(), sizeof(*request), &pictureFd);
        if (n != static_cast<ssize_t>(sizeof(*request))) {
            if (pictureFd >= 0) close(pictureFd);
            return;  // the host is gone (or broke the protocol)
        }
        if (!PassOn(host, worker, *request, pictureFd)) return;
    }
}

}  // namespace zorvik::spihelper
