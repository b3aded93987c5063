// SPDX-License-Identifier: MIT
#pragma once
// How the two processes of zorvik-spi-host close themselves in. The worker does so before it
// loads any plug-in, so plug-in code runs confined from its first instruction (constructors
// included): own namespaces where the system allows them, resource limits, no new privileges,
// no file-system access where the kernel has landlock, and a system-call filter on every thread
// that lets the plug-ins compute, allocate, start threads and read the one file of the current
// step, and nothing else. The relay, which runs none of their code, gets a filter that lets it
// pass messages on and nothing else. The allow-lists and their reasons are in
// docs/architecture.md.
//
// The worker's opens are trapped: a plug-in opening the name of the file of the current step (the
// plug-in file being loaded, or the picture of the call) gets a descriptor of it opened before;
// any other file, a socket or any other forbidden call fails with an error and is noted for the
// reason of the call.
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

// Own user, network and IPC namespaces, where the system allows them: no network interface, no
// shared memory of others. Only while the process has one thread. kIsolatedNamespaces or 0.
uint32_t EnterNamespaces();

// Closes the worker in: limits (address space, no core dumps, at most maxFiles descriptors), no
// new privileges, landlock where the kernel has it, and the filter on every thread of the
// process (threads the loaded libraries started included). socket is the one descriptor to the
// relay that stays usable. Returns the kIsolated* bits of what was set up; without
// kIsolatedSeccomp no plug-in may be loaded.
uint32_t CloseInWorker(int socket, uint64_t addressSpaceBytes, int maxFiles);

// Closes the relay in (it shares the worker's namespaces): limits, no new privileges, landlock,
// and its own filter: hostSocket and workerSocket are the descriptors it speaks on. A call
// outside its filter ends it.
uint32_t CloseInRelay(int hostSocket, int workerSocket);

// The file of the current step: its name as the plug-ins open it and a descriptor of it (-1 when
// the host could not open it). Opens of any other name are refused.
void SetServedFile(const char* name, int fd);
void ClearServedFile();

// Lets the next call use cpuSeconds of CPU time more than used so far.
void LimitCallCpu(int cpuSeconds);

// Copies what the sandbox refused since the last call (empty when nothing) and forgets it.
void TakeRefused(char* out, size_t size);

}  // namespace zorvik::spihelper
