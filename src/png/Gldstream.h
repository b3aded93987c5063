// SPDX-License-Identifier: MIT
#pragma once
// One load of a picture from a stream into a bitmap through a 64 KiB buffer (memory streams are
// read in place), with big-endian reads, bounded block reads and skips, quiet end states, the
// MacBinary skip, a colour table and progress reports. Subclasses read the format in ReadStream.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "png/Stream.h"

namespace zorvik {

class TGLDCustomReadStream {
public:
    static constexpr int32_t kBufferSize = 65536;

    TGLDCustomReadStream() = default;
    virtual ~TGLDCustomReadStream() = default;
    TGLDCustomReadStream(const TGLDCustomReadStream&) = delete;
    TGLDCustomReadStream& operator=(const TGLDCustomReadStream&) = delete;

    // One load; a size of 0 or less means up to the end of the stream. Empty data reads nothing
    // and leaves the target alone. Afterwards the stream stands right after the consumed bytes.
    void LoadFromStream(Bitmap& graphic, TStream& stream, int64_t size);

    // Reads return 0 (and copy nothing) once FEndOfData or FStopped is set, or when the data
    // would be overrun, which sets FEndOfData.
    uint8_t Read1Byte();
    uint16_t ReadMWord();
    uint32_t ReadMDword();
    // A count of 0 or less sets FStopped; a block that is not wholly there sets FEndOfData.
    void ReadByte(void* dest, int64_t count);
    void ReadSkipByte(int64_t count);

    bool EndOfData() const { return FEndOfData; }
    bool Stopped() const { return FStopped; }
    int64_t Position() const { return FPosition; }
    int64_t DataSize() const { return FDataSize; }

    bool FMacBinary = true;
    // Told the bytes of the pixels a load is about to allocate, all in one call (a caller's
    // memory budget and limit); may wait until there is room, or throw to refuse the picture.
    std::function<void(int64_t bytes)> FOnHold;

protected:
    virtual void ReadStream() = 0;
    // Empties the target and gives it FBitCount, FWidth x FHeight and the colour table's palette.
    virtual void CreateDIB();
    // FOnHold with the bytes of a bitmap of this format and size and extraBytes more (nothing
    // for a size that Reshape refuses).
    void Hold(int bitCount, int width, int height, int64_t extraBytes = 0) const;
    // What a load holds besides the target's pixels, told in the same call (an alpha plane).
    virtual int64_t ExtraPixelBytes() const { return 0; }

    // True when count more bytes are in the data (nothing is read).
    bool Available(int64_t count) const { return count >= 0 && FPosition + count <= FDataSize; }

    void ReadBuf(int32_t keep);
    void FlushStream();
    void CreateColorBuf();
    void FreeColorBuf();

    void StartCallBack();
    void SetCallBackParam(int32_t mode, int64_t total, int32_t percent);
    void DoCallBack(int64_t value);
    void EndCallBack();

    TStream* FStream = nullptr;
    int64_t FStartPos = 0;
    int64_t FDataSize = 0;
    int64_t FPosition = 0;
    std::unique_ptr<uint8_t[]> FBuffer;
    const uint8_t* FBufPtr = nullptr;
    int64_t FBufLeft = 0;
    bool FEndOfData = false;
    bool FStopped = false;
    Bitmap* FBitmap = nullptr;
    std::vector<RGBQuad> FColorTable;  // 256 entries during a load
    int32_t FColorCount = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FBitCount = 0;
    int32_t FSrcBitCount = 0;
    std::string FComment;
    uint8_t FUnitSpec = 0;
    int32_t FXPixels = 0;
    int32_t FYPixels = 0;

    // Progress arithmetic is done in 64 bits: large files and tall pictures would overflow 32.
    int64_t FProgressBase = 0;
    int64_t FProgressLast = 0;
    int64_t FProgressSpan = 0;
    int64_t FProgressRest = 99;
    int64_t FProgressTotal = 1;
    int32_t FProgressMode = 0;
    int64_t FProgressMark = 0;

private:
    void Report(ProgressStage stage, int percent);
    // Makes at least n bytes readable at FBufPtr (n <= 4, known to be in the data).
    void Need(int n);
    uint8_t* Buffer() { return FBuffer.get(); }
};

}  // namespace zorvik
