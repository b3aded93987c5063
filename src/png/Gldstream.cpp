// SPDX-License-Identifier: MIT
#include "png/Gldstream.h"

#include <algorithm>
#include <cstring>

#include "png/Sfunc.h"

namespace zorvik {

// Runs one load and supplies the buffered, bounded reads that format readers are built on.
// LoadFromStream sets up the window, skips a MacBinary header, calls the subclass's ReadStream and
// finally repositions the stream. FBufPtr and FBufLeft describe the unread bytes in memory, while
// FPosition counts consumed bytes from FStartPos, so reads must move all three together. Reads
// check FPosition against FDataSize before touching the buffer, and after FEndOfData or FStopped
// is set they do nothing. The progress methods divide a load into phases that share 99 percent.
void TGLDCustomReadStream::LoadFromStream(Bitmap& graphic, TStream& stream, int64_t size) {
    FStream = &stream;
    FBitmap = &graphic;
    FStartPos = stream.Position();
    FDataSize = size > 0 ? size : stream.Size() - FStartPos;
    FPosition = 0;
    FEndOfData = false;
    FStopped = false;
    FComment.clear();
    FColorCount = 0;
    FUnitSpec = 0;
    FXPixels = 0;
    FYPixels = 0;
    if (FDataSize <= 0) {
        FEndOfData = true;
        return;
    }

    try {
        // A memory stream's data serves as one big buffer. FBufLeft then covers all remaining
        // data, so Need and the block reads never reach their refill code.
        if (const uint8_t* memory = stream.Memory(); memory != nullptr) {
            FBufPtr = memory + FStartPos;
            FBufLeft = FDataSize;
        } else {
            if (!FBuffer) FBuffer = std::make_unique<uint8_t[]>(kBufferSize);
            FBufLeft = 0;
            ReadBuf(0);
        }
        // A MacBinary header: 128 bytes whose first byte and byte 74 are 0, before longer data.
        if (FMacBinary && FDataSize > 128 && FBufPtr[0] == 0 && FBufPtr[74] == 0) {
            FBufPtr += 128;
            FBufLeft -= 128;
            // FDataSize still includes the header, so the position has to count it as well.
            FPosition = 128;
        }
        CreateColorBuf();
        ReadStream();
    } catch (...) {
        try {
            FlushStream();
        } catch (...) {
            // The error of the load is the one worth reporting.
        }
        FreeColorBuf();
        throw;
    }
    FlushStream();
    FreeColorBuf();
}

// Refills the buffer behind keep unread bytes already moved to its start. The stream stands at
// FPosition + keep: with 100000 bytes, position 65533 and keep 3, 34464 bytes are read and
// FBufLeft becomes 34467.
void TGLDCustomReadStream::ReadBuf(int32_t keep) {
    const int64_t n = std::min<int64_t>(kBufferSize - keep, FDataSize - FPosition - keep);
    if (n > 0) FStream->ReadBuffer(Buffer() + keep, static_cast<size_t>(n));
    FBufLeft = keep + std::max<int64_t>(n, 0);
    FBufPtr = Buffer();
}

void TGLDCustomReadStream::FlushStream() {
    if (FStream == nullptr) return;
    FBuffer.reset();
    FBufPtr = nullptr;
    FBufLeft = 0;
    // Right after the consumed bytes, whatever the buffer read ahead.
    FStream->Seek(FStartPos + FPosition);
}

void TGLDCustomReadStream::CreateColorBuf() { FColorTable.assign(256, RGBQuad{}); }

void TGLDCustomReadStream::FreeColorBuf() {
    FColorTable.clear();
    FColorTable.shrink_to_fit();
}

void TGLDCustomReadStream::Need(int n) {
    if (FBufLeft >= n) return;
    const auto keep = static_cast<int32_t>(FBufLeft);
    // The unread tail may overlap the start of the buffer, hence memmove and not memcpy.
    std::memmove(Buffer(), FBufPtr, static_cast<size_t>(keep));
    ReadBuf(keep);
}

uint8_t TGLDCustomReadStream::Read1Byte() {
    if (FEndOfData || FStopped) return 0;
    if (FPosition + 1 > FDataSize) {
        FEndOfData = true;
        return 0;
    }
    Need(1);
    const uint8_t v = *FBufPtr++;
    --FBufLeft;
    ++FPosition;
    return v;
}

uint16_t TGLDCustomReadStream::ReadMWord() {
    if (FEndOfData || FStopped) return 0;
    // With a single byte left the read fails whole: the position stays put and FEndOfData is set.
    if (FPosition + 2 > FDataSize) {
        FEndOfData = true;
        return 0;
    }
    Need(2);
    const auto v = static_cast<uint16_t>((FBufPtr[0] << 8) | FBufPtr[1]);
    FBufPtr += 2;
    FBufLeft -= 2;
    FPosition += 2;
    return v;
}

uint32_t TGLDCustomReadStream::ReadMDword() {
    if (FEndOfData || FStopped) return 0;
    if (FPosition + 4 > FDataSize) {
        FEndOfData = true;
        return 0;
    }
    Need(4);
    // Widening before the shift keeps a first byte of 0x80 or more out of the sign bit of an int.
    const uint32_t v = (uint32_t{FBufPtr[0]} << 24) | (uint32_t{FBufPtr[1]} << 16) |
                       (uint32_t{FBufPtr[2]} << 8) | uint32_t{FBufPtr[3]};
    FBufPtr += 4;
    FBufLeft -= 4;
    FPosition += 4;
    return v;
}

void TGLDCustomReadStream::ReadByte(void* dest, int64_t count) {
    if (FEndOfData || FStopped) return;
    if (count <= 0) {
        FStopped = true;
        return;
    }
    if (FPosition + count > FDataSize) {
        FEndOfData = true;
        return;
    }
    auto* out = static_cast<uint8_t*>(dest);
    const int64_t first = std::min(count, FBufLeft);
    std::memcpy(out, FBufPtr, static_cast<size_t>(first));
    FBufPtr += first;
    FBufLeft -= first;
    FPosition += first;
    out += first;
    int64_t rest = count - first;
    if (rest == 0) return;
    // Only a file stream gets here: large blocks go straight into the destination.
    const int64_t direct = rest / kBufferSize * kBufferSize;
    if (direct > 0) {
        FStream->ReadBuffer(out, static_cast<size_t>(direct));
        FPosition += direct;
        out += direct;
        rest -= direct;
    }
    if (rest == 0) return;
    // ReadBuf computes its count from FPosition, so the direct part must already be added. The
    // overrun check above ensures that the refill holds at least rest bytes.
    ReadBuf(0);
    std::memcpy(out, FBufPtr, static_cast<size_t>(rest));
    FBufPtr += rest;
    FBufLeft -= rest;
    FPosition += rest;
}

void TGLDCustomReadStream::ReadSkipByte(int64_t count) {
    if (FEndOfData || FStopped) return;
    if (FPosition + count > FDataSize) {
        FEndOfData = true;
        return;
    }
    if (count <= 0) {
        FStopped = true;
        return;
    }
    if (count <= FBufLeft) {
        FBufPtr += count;
        FBufLeft -= count;
        FPosition += count;
        return;
    }
    // Only a file stream gets here: seek over what the buffer does not hold.
    FPosition += count;
    // The stream is already FBufLeft bytes ahead of the consumed position. Skipping 1000 with 100
    // buffered seeks 900 forward.
    FStream->Seek(FStream->Position() + count - FBufLeft);
    FBufLeft = 0;
    FBufPtr = Buffer();
}

void TGLDCustomReadStream::CreateDIB() {
    Bitmap& b = *FBitmap;
    b.Clear();
    b.SetPixelFormat(1);
    b.SetTransparent(false);
    // Told before Reshape, so an FOnHold that throws does so before the pixels are allocated.
    Hold(ZOZPixelFormat(FBitCount), FWidth, FHeight, ExtraPixelBytes());
    b.Reshape(ZOZPixelFormat(FBitCount), FWidth, FHeight);
    b.SetPalette(CreatePaletteHandle(FColorTable.data(), FColorCount));
}

void TGLDCustomReadStream::Hold(int bitCount, int width, int height, int64_t extraBytes) const {
    if (!FOnHold || !BitmapSizeAllowed(width, height, bitCount)) return;
    // Multiplied in 64 bits: a stride of 40000 times a height of 60000 would overflow an int.
    FOnHold(static_cast<int64_t>(BitmapStride(width, bitCount)) * height + extraBytes);
}

void TGLDCustomReadStream::Report(ProgressStage stage, int percent) {
    if (FBitmap != nullptr && FBitmap->OnProgress) FBitmap->OnProgress(stage, percent);
}

void TGLDCustomReadStream::StartCallBack() {
    FProgressBase = 0;
    FProgressLast = 0;
    FProgressSpan = 0;
    // The last percent is kept back for EndCallBack, which reports 100.
    FProgressRest = 99;
    FStopped = false;
    Report(ProgressStage::Starting, 0);
}

void TGLDCustomReadStream::SetCallBackParam(int32_t mode, int64_t total, int32_t percent) {
    FProgressBase += FProgressSpan;
    FProgressLast = FProgressBase;
    FProgressRest -= FProgressSpan;
    FProgressMode = mode;
    if (mode == 0) {
        FProgressTotal = FDataSize;
        FProgressMark = FPosition;
    } else {
        FProgressTotal = total;
    }
    // DoCallBack divides by this.
    if (FProgressTotal == 0) FProgressTotal = 1;
    FProgressSpan = (percent >= 1 && percent <= 99) ? FProgressRest * percent / 100 : FProgressRest;
}

// Mode 0 ignores value and uses the stream position; other modes compare value with the total.
// Halfway through a span of 29 from base 0 gives 14.
void TGLDCustomReadStream::DoCallBack(int64_t value) {
    int64_t p = 0;
    if (FProgressMode == 0) {
        p = FProgressBase + FProgressSpan * (FPosition - FProgressMark) / FProgressTotal;
    } else if (value < FProgressTotal) {
        p = FProgressBase + value * FProgressSpan / FProgressTotal;
    } else {
        p = FProgressBase + FProgressSpan;
    }
    // Reports only a rise, so frequent calls do not repeat a percentage.
    if (p > FProgressLast) {
        FProgressLast = p;
        Report(ProgressStage::Running, static_cast<int>(p));
    }
}

void TGLDCustomReadStream::EndCallBack() { Report(ProgressStage::Ending, 100); }

}  // namespace zorvik
