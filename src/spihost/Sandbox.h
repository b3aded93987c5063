#pragma once
// How zorvik-spi-host closes itself in once its plug-ins are loaded: own namespaces where the
// system allows them, resource limits, and a system-call filter that lets the plug-ins compute,
// allocate and read the one picture of the current call, and nothing else. A plug-in opening the
// picture's name gets a descriptor of the picture that the host sent; any other file, a socket or
// any other forbidden call fails with an error and is noted for the reason of the read.
#include <cstddef>
#include <cstdint>

namespace zorvik::spihelper {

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
