// SPDX-License-Identifier: MIT
#pragma once
// One helper zorvik-spi-host as the plug-in host sees it: started on first use with the plug-in
// files to load, asked one thing at a time, and stopped (SIGKILL) when it ends, breaks the
// protocol or does not answer in time. After a failure the next call starts a fresh helper. Its
// two processes (the worker and its relay, see SpiHelperProtocol.h) are both children of this
// process and are both reaped here. Helpers are started from the host's spawner thread, each in
// a process group of its own, so that neither the end of a reader thread nor a terminal's Ctrl+C
// to the program ends one.
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "reading/SpiHelperOutput.h"
#include "reading/SpiHelperProtocol.h"
#include "reading/SpiHostOptions.h"
#include "reading/SpiSpawner.h"

namespace zorvik {

// The wall-clock time a helper's call may take at most, given its CPU-time limit: a backstop for
// a plug-in that sleeps or waits without using CPU time, generous so that a call that waits for
// its share of the processors is stopped by its CPU time, never by this.
inline int64_t SpiWallBackstopMs(int cpuLimitMs) { return int64_t{cpuLimitMs} * 6; }

// The helper failed a call: it crashed, was stopped by its limits or its sandbox, or did not
// answer in time. The message is the reason for the user.
class ESpiHelperFailure : public Exception {
public:
    using Exception::Exception;
};

class TSpiHelper {
public:
    // spawner starts the process; it must outlive this helper. expectedFlags: the per-plug-in
    // flags the first helper answered with; a helper started again must answer with the same
    // (else its plug-in indexes would mean other plug-ins). Empty for the first helper.
    TSpiHelper(TSpiHostOptions options, std::vector<std::string> pluginPaths, TSpiSpawner& spawner,
               std::vector<uint8_t> expectedFlags = {});
    ~TSpiHelper();
    TSpiHelper(const TSpiHelper&) = delete;
    TSpiHelper& operator=(const TSpiHelper&) = delete;

    // Starts the helper unless it runs and returns its hello reply. Throws ESpiHelperFailure.
    const spihelper::TSpiHelloReply& Start();

    // Numbers the request, sends it (with fdToSend attached when >= 0) and waits for its reply.
    // A helper left in an unclean state by an earlier call (something arrived out of turn, or it
    // ended between calls) is replaced first. A transfer area sent with a read's reply is checked
    // (CheckTransferArea) and mapped in place of the last one. Throws ESpiHelperFailure, the
    // helper then being stopped, on a failure, a refused answer or one out of turn.
    spihelper::TSpiReply Call(spihelper::TSpiRequest& request, int fdToSend);

    // The transfer area as last sent; empty before the first.
    std::span<const uint8_t> Area() const { return {area_, areaSize_}; }

private:
    void Spawn();
    void DropArea();
    // Maps the area that came with reply, after CheckTransferArea; closes fd.
    void AdoptArea(int fd, const spihelper::TSpiReply& reply);
    // One message of exactly size bytes within the time left, passing the helper's output on
    // meanwhile; throws ESpiHelperFailure.
    void Receive(void* data, size_t size, int* fd);
    // Sends the request and receives its reply (one attempt).
    spihelper::TSpiReply Exchange(spihelper::TSpiRequest& request, int fdToSend);
    // True when the helper said or did something since its last reply (or has ended).
    bool Unclean() const;
    [[noreturn]] void Fail(const std::string& reason);
    // Why the helper process ended (waits for it, killing it when it lingers).
    std::string EndReason();
    void Stop();

    TSpiHostOptions options_;
    std::vector<std::string> paths_;
    std::vector<uint8_t> expectedFlags_;
    TSpiSpawner& spawner_;
    pid_t pid_ = -1;        // the worker, which runs the plug-ins
    pid_t relayPid_ = -1;   // the relay, which holds the other end of the socket
    clockid_t cpuClock_{};  // the worker's CPU time
    bool hasCpuClock_ = false;
    int64_t callCpuStart_ = -1;  // the worker's CPU time as the call began; -1: not known
    int socket_ = -1;
    TSpiHelperOutput output_;
    uint64_t sequence_ = 0;
    spihelper::TSpiHelloReply hello_{};
    const uint8_t* area_ = nullptr;
    size_t areaSize_ = 0;
};

// The helper program of the running program: beside it, in PREFIX/libexec/zorvik when
// installed, or the build tree's (platform/InstallPaths.h).
std::string DefaultSpiHelperProgram();

}  // namespace zorvik
