// SPDX-License-Identifier: MIT
#pragma once
// How the Susie plug-in host runs its plug-ins: in sandboxed helper processes (the default) or
// in the program itself.
#include <cstdint>
#include <string>

namespace zorvik {

// A helper's address space besides the picture it reads: the program, the plug-ins and their
// libraries (about 40 MiB with every shipped plug-in loaded), the stacks of the plug-ins' threads
// and the allocator's arenas (64 MiB of address space each, reserved more than used), and a
// plug-in's own decoding buffers beyond the blocks it hands back.
inline constexpr uint64_t kHelperBaseAddressSpace = uint64_t{1} << 30;

// The address space of a helper that may read pictures needing up to maxPictureBytes (0 or less:
// no limit on a picture, the helper still gets a bound): its base and one such picture.
inline uint64_t HelperAddressSpace(int64_t maxPictureBytes) {
    const uint64_t picture =
        maxPictureBytes > 0 ? static_cast<uint64_t>(maxPictureBytes) : uint64_t{3} << 30;
    return kHelperBaseAddressSpace + picture;
}

// Where the plug-ins run and the limits of the helper process that runs them.
struct TSpiHostOptions {
    // The plug-ins run in the program itself (the designed host) instead of in sandboxed helper
    // processes (zorvik-spi-host).
    bool inProcess = false;
    // Helper mode: a call that uses more CPU time than this ends the helper and fails the read
    // (one that takes SpiWallBackstopMs of wall-clock time, too).
    int timeoutMs = 10000;
    // Helper mode: the address space a helper may use (HelperAddressSpace of the limit of one
    // picture's memory).
    uint64_t addressSpaceBytes = HelperAddressSpace(int64_t{1} << 30);
    // Helper mode: the helper program; empty for the one installed beside this program.
    std::string helperProgram;
};

}  // namespace zorvik
