// SPDX-License-Identifier: MIT
#include "reading/SpiSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorvik {

// Carries one record per system call over a message socket, with an optional descriptor as
// SCM_RIGHTS control data. Both functions describe a single buffer, reserve control space for one
// int, and repeat a call that a signal interrupted. The receiver gets a new descriptor for the
// same open file and must close it; the sender's own stays open.
bool SendSpiMessage(int socket, const void* data, size_t size, int fd) {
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
    ssize_t sent = 0;
    do {
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

ssize_t ReceiveSpiMessage(int socket, void* data, size_t size, int* fd) {
    *fd = -1;
    iovec io{data, size};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t got = 0;
    do {
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // After a failed receive this walks the zeroed control buffer, whose level 0 does not match
    // SOL_SOCKET, so *fd stays -1.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(fd, CMSG_DATA(c), sizeof(int));
        }
    }
    // A cut message or cut control data is no answer at all.
    if (got >= 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        // The kernel has already opened the descriptor in this process, so dropping the message
        // without closing it would leak it.
        if (*fd >= 0) close(*fd);
        *fd = -1;
        // Set after close, which may change errno itself.
        errno = EMSGSIZE;
        return -1;
    }
    return got;
}

}  // namespace zorvik
