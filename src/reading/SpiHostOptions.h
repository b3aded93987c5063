// SPDX-License-Identifier: MIT
#pragma once
// How the Susie plug-in host runs its plug-ins: in sandboxed helper processes (the default) or
// in the program itself.
#include <cstdint>
#include <string>

namespace zorvik {

// Where the plug-ins run and the limits of the helper process that runs them.
struct TSpiHostOptions {
    // The plug-ins run in the program itself (the designed host) instead of in sandboxed helper
    // processes (zorvik-spi-host).
    bool inProcess = false;
    // Helper mode: a call that takes longer ends the helper and fails the read.
    int timeoutMs = 10000;
    // Helper mode: the address space a helper may use.
    uint64_t addressSpaceBytes = uint64_t{4} << 30;
    // Helper mode: the helper program; empty for the one installed beside this program.
    std::string helperProgram;
};

}  // namespace zorvik
