// SPDX-License-Identifier: MIT
#pragma once
// The messages between the plug-in host and its helper process zorvik-spi-host, which runs the
// plug-ins in a sandbox. They travel over a SOCK_SEQPACKET socket pair, one message per request
// and one per reply, as fixed-size records; descriptors go along as SCM_RIGHTS. The picture goes
// in as a read-only descriptor of its file; the two blocks of GetPicture's answer come back in a
// transfer area, a memfd that both keep mapped from call to call, so no pixels pass through the
// socket and its pages are made once, not for every picture. The helper sends a new, larger area
// (sealed against shrinking and growing) with the reply whose blocks do not fit the last one.
//
// Start: the helper receives the plug-in files on its command line, loads them, closes itself in
// and sends one TSpiHelloReply. Then it answers one TSpiRequest at a time with a TSpiReply.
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

struct TSpiHelloReply {
    uint32_t magic;
    uint32_t isolation;
    uint32_t count;  // plug-in files named on the command line
    uint8_t flags[kMaxPlugins];
};
inline constexpr uint32_t kHelloMagic = 0x5a535049;  // "ZSPI"

enum class TSpiOp : uint32_t {
    PluginInfo = 1,  // GetPluginInfo(number, buffer) of one plug-in
    FindReader = 2,  // IsSupported of every plug-in in order until one accepts
    Read = 3,        // GetPictureInfo and GetPicture of one plug-in, with the tries at 0 and 128
};

struct TSpiRequest {
    TSpiOp op;
    int32_t plugin;  // index into the plug-in files of the command line
    int32_t number;  // PluginInfo: the information number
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
};

struct TSpiReply {
    int32_t result;  // PluginInfo: the plug-in's result; FindReader: accepting plug-in or -1
    TSpiReadStatus status;
    int32_t haveInfo;  // Read: whether GetPictureInfo was called (and gave the size below)
    int32_t infoWidth;
    int32_t infoHeight;
    uint64_t infoBytes;                // Read: the BITMAPINFO block, first in the area
    uint64_t bitsBytes;                // Read: the pixel block, right after it
    char infoBuffer[kInfoBufferSize];  // PluginInfo: the buffer after the call
    char refused[256];  // what the sandbox refused during the call (empty when nothing)
};

}  // namespace zorvik::spihelper
