// SPDX-License-Identifier: MIT
#pragma once
// The transfer area in which the helper hands a picture's two blocks to the host (see
// SpiHelperProtocol.h): how large the helper makes a new one, and the checks that the relay and
// the host make before they trust one that arrives. An area is plug-in memory: its size and seals
// are read from the descriptor before it is mapped, and it is mapped only as large as announced.
#include <cstdint>
#include <string>

#include "reading/SpiHelperProtocol.h"

namespace zorvik {

// The largest blocks a plug-in may hand back: the rows of the largest picture the pixel limit
// allows at 32 bits per pixel, and an information block with its colour table.
inline constexpr uint64_t kMaxTransferBlocks = (uint64_t{1} << 30) + (uint64_t{64} << 10);

// The size of a new area for blocks of this many bytes: an eighth more, so that a run of slowly
// growing pictures does not need a new area for each, rounded up to a whole MiB.
uint64_t TransferAreaSize(uint64_t blocks);

// Why the descriptor that came with reply must not be mapped; empty when it is the transfer area
// the reply announces: a memory file sealed against shrinking and growing, of exactly
// reply.areaBytes, holding the reply's blocks and no larger than TransferAreaSize makes for them.
// Looks only at the descriptor's size and seals.
std::string CheckTransferArea(int fd, const spihelper::TSpiReply& reply);

}  // namespace zorvik
