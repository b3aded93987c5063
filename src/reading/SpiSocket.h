// SPDX-License-Identifier: MIT
#pragma once
// One message with at most one descriptor over a SOCK_SEQPACKET socket, for the plug-in host and
// its helper process.
#include <sys/types.h>

#include <cstddef>

namespace zorvik {

// Sends size bytes as one message, with fd attached when fd >= 0. Never raises SIGPIPE. False
// when the message could not be sent whole.
bool SendSpiMessage(int socket, const void* data, size_t size, int fd);

// Receives one message into data (at most size bytes); a descriptor that came with it goes to
// *fd (close-on-exec), else *fd is -1. Returns the message's size, 0 when the other end is
// gone, -1 on an error (errno says which; a message longer than size, or with more control data
// than one descriptor, is EMSGSIZE).
ssize_t ReceiveSpiMessage(int socket, void* data, size_t size, int* fd);

}  // namespace zorvik
