// SPDX-License-Identifier: MIT
#pragma once
// Inflating PNG image data through zlib, fed by a fill function, and reversing the row filters.
#include <zlib.h>

#include <cstdint>
#include <memory>

namespace zorvik {

struct TGLDZLIBInfo;
// Places new compressed input in InBuf; 0 = done, anything else = no more input.
using TGLDZLIBFillProc = int32_t (*)(TGLDZLIBInfo& info);

struct TGLDZLIBInfo {
    static constexpr int32_t kInBufSize = 24576;

    void* Owner = nullptr;
    z_stream ZStream{};
    std::unique_ptr<uint8_t[]> InBuf;
    int32_t InBufSize = 0;
    TGLDZLIBFillProc FillProc = nullptr;
    bool Inflating = false;  // inflateInit succeeded and inflateEnd is still due
};

// Ready for a fresh zlib stream; 0, or -1 when memory or zlib refuses.
int32_t ZLIBDecodeInit(TGLDZLIBInfo& info);
// Fills exactly count bytes at dest; the last zlib result (>= 0) or a negative error.
int32_t ZLIBDecode(TGLDZLIBInfo& info, uint8_t* dest, uint32_t count);
// Back to the state of a fresh stream with no input.
void ZLIBDecodeFlush(TGLDZLIBInfo& info);
// Releases the input buffer and the inflater; harmless when called again.
void ZLIBDecodeFinish(TGLDZLIBInfo& info);

struct TGLDPNGInfo {
    TGLDZLIBInfo ZInfo;
    int32_t RowLen = 0;  // filter byte + row data of the current pass
    uint8_t* CurRow = nullptr;
    uint8_t* PrevRow = nullptr;
    int32_t PixelBits = 0;
};

// Inflates one stored row into CurRow and reverses its filter against PrevRow; negative on any
// error (zlib error, data ended, stream ended early, filter type above 4).
int32_t png_read_line(TGLDPNGInfo& info);

// Reverses one row's filter in place; false for an unknown filter type.
bool UnfilterRow(int filter, uint8_t* row, const uint8_t* prev, int64_t len, int bpp);

}  // namespace zorvik
