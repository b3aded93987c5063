// SPDX-License-Identifier: MIT
#pragma once
// The messages between the plug-in host and its helper, zorvik-spi-host, which runs the plug-ins
// in a sandbox. They travel over a SOCK_SEQPACKET socket pair, one message per request and one per
// reply, as fixed-size records; descriptors go along as SCM_RIGHTS. The picture goes in as a
// read-only descriptor of its file; the two blocks of GetPicture's answer come back in a transfer
// area, a memfd that both keep mapped from call to call, so no pixels pass through the socket and
// its pages are made once, not for every picture. The helper sends a new area (sealed against
// shrinking and growing, of the size the reply announces) with the reply whose blocks do not fit
// the last one.
//
// The helper is two processes. The worker loads and calls the plug-ins; the relay holds the
// host's socket and passes each request on to the worker and the worker's one reply back, checked
// and numbered, so plug-in code never holds a descriptor that reaches the host (spihost/Relay.h).
//
// Start: the relay sends one TSpiRelayHello. The worker receives the plug-in files on its command
// line, closes itself in, loads them and sends one TSpiHelloReply. Then the helper answers one
// TSpiRequest at a time with a TSpiReply.
#include <cstdint>

#include "zorvik/spi.h"

namespace zorvik::spihelper {

// The helper's command line: program, the socket's descriptor number, the address-space limit
// in bytes, the CPU seconds per call, then the full names of the plug-in files.
inline constexpr int kFirstPluginArgument = 4;
// Longest file name a request carries (a longer one is refused before the helper is asked).
inline constexpr uint32_t kMaxNameBytes = 4096;
inline constexpr int kInfoBufferSize = 128;
// The helper serves at most this many plug-in files (the hello reply has one byte for each).
inline constexpr int kMaxPlugins = 4096;

// Per plug-in file in the hello reply.
inline constexpr uint8_t kKept = 1;            // loaded and has IsSupported and GetPicture
inline constexpr uint8_t kHasPictureInfo = 2;  // exports GetPictureInfo
inline constexpr uint8_t kHasPluginInfo = 4;   // exports GetPluginInfo

// How far the helper could close itself in (bits of TSpiHelloReply::isolation).
inline constexpr uint32_t kIsolatedNamespaces = 1;  // own user, network and IPC namespaces
inline constexpr uint32_t kIsolatedSeccomp = 2;     // system-call filter installed
inline constexpr uint32_t kIsolatedLimits = 4;      // address-space and CPU limits set
inline constexpr uint32_t kIsolatedLandlock = 8;    // no file-system access, signals scoped

// Room for a reason or a note in a message, zero byte included.
inline constexpr int kNoteBytes = 256;

// The relay's first message: who it is, so that the host can reap it.
struct TSpiRelayHello {
    uint32_t magic;
    int32_t pid;
};
inline constexpr uint32_t kRelayMagic = 0x5a52454c;  // "ZREL"

struct TSpiHelloReply {
    uint32_t magic;
    uint32_t isolation;
    uint32_t count;            // plug-in files named on the command line
    char failure[kNoteBytes];  // why the helper could not close itself in and loaded nothing
    char refused[kNoteBytes];  // what the sandbox refused while the plug-ins were loaded
    uint8_t flags[kMaxPlugins];
};
inline constexpr uint32_t kHelloMagic = 0x5a535049;  // "ZSPI"

enum class TSpiOp : uint32_t {
    PluginInfo = 1,  // GetPluginInfo(number, buffer) of one plug-in
    FindReader = 2,  // IsSupported of every plug-in in order until one accepts
    Read = 3,        // GetPictureInfo and GetPicture of one plug-in, with the tries at 0 and 128
    // GetPictureInfo alone (its tries at 0 and 128): the declared size, which the host checks
    // against its memory limit and budget before it asks for the picture with a Read whose
    // number is kPictureOnly.
    PictureInfo = 4,
};

// TSpiRequest::number of a Read after a PictureInfo: GetPicture alone, whose answer must have
// the size that PictureInfo reported (given in the request's infoWidth and infoHeight).
inline constexpr int32_t kPictureOnly = 1;

struct TSpiRequest {
    uint64_t sequence;  // set by the host, never 0; the reply carries it back
    TSpiOp op;
    int32_t plugin;     // index into the plug-in files of the command line
    int32_t number;     // PluginInfo: the information number; Read: 0 or kPictureOnly
    int32_t infoWidth;  // Read with kPictureOnly: the size PictureInfo reported
    int32_t infoHeight;
    uint32_t nameLength;
    char infoBuffer[kInfoBufferSize];  // PluginInfo: the buffer as the host holds it
    uint8_t header[SPI_HEADER_BYTES];  // FindReader: the start of the file, zeros after its end
    char name[kMaxNameBytes + 1];      // the picture's file name, zero-terminated
};

// How a Read ended in the helper.
enum class TSpiReadStatus : int32_t {
    Ok = 0,
    PictureInfoFailed = 1,  // GetPictureInfo failed at offsets 0 and 128
    SizeRefused = 2,        // GetPictureInfo reported a size that is no picture
    PictureFailed = 3,      // GetPicture failed at offsets 0 and 128
    NoBlocks = 4,           // GetPicture succeeded but handed back a null block
    Threw = 5,              // an entry point let an exception out
    HelperError = 6,        // the helper could not pass the answer on (no memory for it)
    Refused = 7,            // the relay refused the worker's answer (refused says why)
    OutOfTurn = 8,          // sequence 0: the worker spoke between calls; the helper is ending
};

struct TSpiReply {
    uint64_t sequence;  // the request's, set by the relay
    int32_t result;     // PluginInfo: the plug-in's result; FindReader: accepting plug-in or -1
    TSpiReadStatus status;
    int32_t haveInfo;  // Read, PictureInfo: whether GetPictureInfo was called (and gave the size)
    int32_t infoWidth;
    int32_t infoHeight;
    uint64_t infoBytes;                // Read: the BITMAPINFO block, first in the area
    uint64_t bitsBytes;                // Read: the pixel block, right after it
    uint64_t areaBytes;                // Read: size of the new transfer area sent along, else 0
    char infoBuffer[kInfoBufferSize];  // PluginInfo: the buffer after the call
    char refused[kNoteBytes];  // what the sandbox refused during the call (empty when nothing)
};

}  // namespace zorvik::spihelper
