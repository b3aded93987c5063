// SPDX-License-Identifier: MIT
#pragma once
// One helper process zorvik-spi-host as the plug-in host sees it: started on first use with the
// plug-in files to load, asked one thing at a time, and stopped (SIGKILL) when it ends, breaks
// the protocol or does not answer in time. After a failure the next call starts a fresh helper.
// Helpers are started from the host's spawner thread, each in a process group of its own, so
// that neither the end of a reader thread nor a terminal's Ctrl+C to the program ends one.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "reading/SpiHelperProtocol.h"
#include "reading/SpiHostOptions.h"
#include "reading/SpiSpawner.h"

namespace zorvik {

// The helper failed a call: it crashed, was stopped by its limits or its sandbox, or did not
// answer in time. The message is the reason for the user.
class ESpiHelperFailure : public Exception {
public:
    using Exception::Exception;
};

class TSpiHelper {
public:
    // spawner starts the process; it must outlive this helper.
    TSpiHelper(TSpiHostOptions options, std::vector<std::string> pluginPaths, TSpiSpawner& spawner);
    ~TSpiHelper();
    TSpiHelper(const TSpiHelper&) = delete;
    TSpiHelper& operator=(const TSpiHelper&) = delete;

    // Starts the helper unless it runs and returns its hello reply. Throws ESpiHelperFailure.
    const spihelper::TSpiHelloReply& Start();

    // Sends the request (with fdToSend attached when >= 0) and waits for the reply; a
    // descriptor that comes with it goes to receivedFd (-1 when none; the caller closes it).
    // Throws ESpiHelperFailure, the helper then being stopped.
    spihelper::TSpiReply Call(const spihelper::TSpiRequest& request, int fdToSend, int& receivedFd);

    // Takes the transfer area the helper sent (see SpiHelperProtocol.h) in place of the last
    // one; throws ESpiHelperFailure, stopping the helper, when it is no sealed area.
    void AdoptArea(int fd);
    // The transfer area as last sent; empty before the first.
    std::span<const uint8_t> Area() const { return {area_, areaSize_}; }

private:
    void Spawn();
    void DropArea();
    // One message of exactly size bytes within the time left; throws ESpiHelperFailure.
    void Receive(void* data, size_t size, int* fd);
    [[noreturn]] void Fail(const std::string& reason);
    // Why the helper process ended (waits for it, killing it when it lingers).
    std::string EndReason();
    void Stop();

    TSpiHostOptions options_;
    std::vector<std::string> paths_;
    TSpiSpawner& spawner_;
    pid_t pid_ = -1;
    int socket_ = -1;
    spihelper::TSpiHelloReply hello_{};
    const uint8_t* area_ = nullptr;
    size_t areaSize_ = 0;
};

// The helper program of the running program: beside it, in PREFIX/libexec/zorvik when
// installed, or the build tree's (platform/InstallPaths.h).
std::string DefaultSpiHelperProgram();

}  // namespace zorvik
