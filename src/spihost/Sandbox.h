// SPDX-License-Identifier: MIT
#pragma once
// How zorvik-spi-host closes itself in once its plug-ins are loaded: own namespaces where the
// system allows them, resource limits, and a system-call filter that lets the plug-ins compute,
// allocate and read the one picture of the current call, and nothing else. A plug-in opening the
// picture's name gets a descriptor of the picture that the host sent; any other file, a socket or
// any other forbidden call fails with an error and is noted for the reason of the read.
#include <cstddef>
#include <cstdint>

// Builds under AddressSanitizer or ThreadSanitizer: their runtime reserves terabytes of address
// space and handles fatal signals itself.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORVIK_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORVIK_SANITIZED_BUILD 1
#endif
#endif

namespace zorvik::spihelper {

// In a sanitizer build: puts the default action back on the fatal signals, so that a plug-in's
// crash ends the helper by its signal as in any other build. Nothing otherwise.
void DefaultFatalSignals();

// Enters the sandbox; socket is the one descriptor to the host that stays usable. Returns the
// kIsolated* bits of what could be set up. The plug-ins must be loaded before: no file opens
// after this.
uint32_t EnterSandbox(int socket, uint64_t addressSpaceBytes);

// The picture of the current call: its name as the plug-ins receive it and a descriptor of its
// file (-1 when the host could not open it).
void SetCurrentPicture(const char* name, int fd);
void ClearCurrentPicture();

// Lets the next call use cpuSeconds of CPU time more than used so far.
void LimitCallCpu(int cpuSeconds);

// Copies what the sandbox refused since the last call (empty when nothing) and forgets it.
void TakeRefused(char* out, size_t size);

}  // namespace zorvik::spihelper
