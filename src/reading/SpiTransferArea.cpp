// SPDX-License-Identifier: MIT
#include "reading/SpiTransferArea.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace zorvik {

namespace {

// Sizes a transfer area and judges one that arrives. CheckTransferArea bounds the announced
// numbers first, then asks the kernel about the descriptor, and returns the first objection as a
// phrase. It does not close fd on any path, so that stays with the caller.
constexpr uint64_t kMiB = uint64_t{1} << 20;

std::string Bytes(uint64_t n) {
    return n >= kMiB ? std::to_string(n / kMiB) + " MiB" : std::to_string(n) + " bytes";
}

}  // namespace

uint64_t TransferAreaSize(uint64_t blocks) {
    // Blocks of 10 MiB grow to 11.25 MiB here and round up to 12 MiB; 0 stays 0.
    const uint64_t roomy = blocks + blocks / 8;
    return (roomy + kMiB - 1) / kMiB * kMiB;
}

std::string CheckTransferArea(int fd, const spihelper::TSpiReply& reply) {
    if (reply.areaBytes == 0) return "a transfer area it did not announce";
    // Each size is bounded alone before the sum, which could otherwise wrap: 2^63 plus 2^63 gives
    // 0.
    if (reply.infoBytes > kMaxTransferBlocks || reply.bitsBytes > kMaxTransferBlocks ||
        reply.infoBytes + reply.bitsBytes > kMaxTransferBlocks) {
        return "blocks larger than any picture needs";
    }
    const uint64_t blocks = reply.infoBytes + reply.bitsBytes;
    if (reply.areaBytes < blocks || reply.areaBytes > TransferAreaSize(blocks)) {
        return "a transfer area of " + Bytes(reply.areaBytes) + " for " + Bytes(blocks) +
               " of picture";
    }
    // Without these seals the worker could cut the pages from under the host's mapping.
    constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW;
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0) return "a transfer area that is no sealed memory file";
    if ((seals & kSeals) != kSeals) return "a transfer area not sealed against resizing";
    // Read after the seals are confirmed, so the size can no longer change once compared.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != reply.areaBytes) {
        return "a transfer area of " + Bytes(static_cast<uint64_t>(st.st_size)) + ", not the " +
               Bytes(reply.areaBytes) + " announced";
    }
    return "";
}

}  // namespace zorvik
