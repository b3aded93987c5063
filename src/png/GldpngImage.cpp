// SPDX-License-Identifier: MIT
// Image decoder of the PNG reader: IDAT inflating, row filters, Adam7, conversion into the
// bitmap, palette transparency and the alpha bitmap.
#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "png/GldpngReader.h"
#include "png/Sfunc.h"

namespace zorvik {

namespace {

// Turns the image data of a PNG into rows of the target bitmap and, where wanted, of a separate
// 8-bit alpha bitmap. ReadImage drives it: size check, bitmaps, row buffers, then DecodeRows. Each
// row there is inflated and unfiltered into CurRow, reshaped by the converter behind FConvert, and
// stored by the setters behind FPixelSetter and FAlphaSetter. FillIDAT feeds the inflater across
// chunk borders. Alpha is kept inverted throughout, as 255 - alpha, and the converters and setters
// share the pass geometry that DecodeRows sets before each pass.
constexpr uint32_t kIDAT = 0x49444154;  // "IDAT"

[[noreturn]] void ReadError() { throw EGLDPNG("Read Image (PNG): Read Error"); }

// First column and row of an Adam7 pass and the distance to the next, in pixels. The second entry,
// {4, 8, 0, 8}, covers columns 4, 12, 20 of rows 0, 8, 16.
struct PassInfo {
    int32_t colStart, colStep, rowStart, rowStep;
};
constexpr PassInfo kAdam7[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

// Pixels per row and rows of an Adam7 pass; both 0 when the pass is skipped.
// Sizes are worked out in 64 bits: a picture of no columns may claim 2^31 - 1 rows.
std::pair<int32_t, int32_t> PassSize(int pass, int64_t w, int64_t h) {
    const auto size = [](int64_t columns, int64_t rows) {
        return std::pair{static_cast<int32_t>(columns), static_cast<int32_t>(rows)};
    };
    // The divisions round up, counting a pass that reaches only partly into the last 8x8 block.
    // The guards zero both numbers together: at w = 4 the second pass has no columns, yet (h + 7)
    // / 8 would still claim rows, and DecodeRows skips a pass by its row count alone.
    switch (pass) {
        case 0:
            return size((w + 7) / 8, (h + 7) / 8);
        case 1:
            return w < 5 ? size(0, 0) : size((w + 3) / 8, (h + 7) / 8);
        case 2:
            return h < 5 ? size(0, 0) : size((w + 3) / 4, (h + 3) / 8);
        case 3:
            return w < 3 ? size(0, 0) : size((w + 1) / 4, (h + 3) / 4);
        case 4:
            return h < 3 ? size(0, 0) : size((w + 1) / 2, (h + 1) / 4);
        case 5:
            return w < 2 ? size(0, 0) : size(w / 2, (h + 1) / 2);
        default:
            return h < 2 ? size(0, 0) : size(w, h / 2);
    }
}

}  // namespace

// Refill callback of the inflater: 0 means carry on, -1 means no more input. Since it gets only
// the zlib info, the reader is reached through Owner.
int32_t TGLDPNGReadStream::FillIDAT(TGLDZLIBInfo& info) {
    auto& self = *static_cast<TGLDPNGReadStream*>(info.Owner);
    if (self.FChunkLeft <= 0) {
        self.ReadMDword();  // CRC of the chunk used up
        self.FChunkLeft = self.ReadChunkLength();
        self.FChunkType = self.ReadMDword();
        // The length and type of the following chunk are already consumed here and stay in
        // FChunkLeft and FChunkType.
        if (self.FChunkType != kIDAT) return -1;
    }
    const int32_t n = std::min(self.FChunkLeft, TGLDZLIBInfo::kInBufSize);
    self.ReadByte(info.InBuf.get(), n);
    if (self.FEndOfData) return -1;
    // An IDAT chunk of length 0 hands over nothing and still returns 0; the next call then steps
    // on to the chunk behind it.
    if (n > 0 && !self.FStopped) {
        info.ZStream.next_in = info.InBuf.get();
        info.ZStream.avail_in = static_cast<uInt>(n);
        self.FChunkLeft -= n;
    }
    return 0;
}

void TGLDPNGReadStream::CheckImageSize() const {
    // Refused before anything is allocated or the target touched.
    const int64_t w = FWidth;
    const int64_t h = FHeight;
    if (w < 0 || h < 0 || w * h > maxPixels) ReadError();
    // The widest of the file's pixel, the bitmap's pixel and one byte decides, so that later row
    // sizes in bits fit 32 bits. At 64 bits a pixel the limit is 33554431 columns.
    const int64_t bits = std::max<int64_t>({FInfo.PixelBits, FBitCount, 8});
    if (w * bits > std::numeric_limits<int32_t>::max()) ReadError();
}

void TGLDPNGReadStream::CreateDIB() {
    if (FColorType == 0 && FColorCount == 0)
        FColorCount = CreateGrayScalePalette(FColorTable.data(), FSrcBitCount);

    // Palette alpha is judged here: one fully transparent entry among opaque ones becomes a plain
    // transparent colour, anything else needs an alpha bitmap. Alphas 255, 0, 255, 255 give zeros
    // = 1 and opaque = 3, so index 1 is the transparent colour; 255, 0, 128, 255 give opaque = 2
    // and fall to the other branch.
    if (FTransColor == kTransPaletteAlpha) {
        int zeros = 0;
        int opaque = 0;
        int zeroIndex = 0;
        for (int i = 0; i < FColorCount; ++i) {
            if (FAlphaTable[i] == 0) {
                ++zeros;
                zeroIndex = i;
            } else if (FAlphaTable[i] == 255) {
                ++opaque;
            }
        }
        if (zeros == 1 && opaque == FColorCount - 1) {
            FTransColor = PaletteIndexColor(zeroIndex);
        } else {
            FTransColor = -1;
            if (FAlphaOut) FPaletteAlpha = true;
        }
    }

    TGLDCustomReadStream::CreateDIB();

    // A background given as a palette index is turned into its RGB value, so that it can be used
    // without the palette.
    if (IsPaletteIndexColor(FBGColor)) {
        const RGBQuad& q = FColorTable[static_cast<size_t>(PaletteIndexOf(FBGColor) & 0xFF)];
        FBGColor = RGBColor(q.red, q.green, q.blue);
    }

    if (FAlphaOut) {
        // A stale alpha output of an earlier load must not stay beside the new picture.
        FAlphaBitmap->Clear();
        // FPaletteAlpha must be settled by now. FHasAlpha stays false for palette alpha until
        // ConvertPAlpha has filled this bitmap.
        if (FHasAlpha || FPaletteAlpha) {
            FAlphaBitmap->Reshape(8, FWidth, FHeight);
            RGBQuad gray[256];
            CreateGrayScalePalette(gray, 8);
            FAlphaBitmap->SetPalette(CreatePaletteHandle(gray, 256));
        }
    }
}

// Bytes a load needs beside the main bitmap: an upper estimate of the row buffers, plus the alpha
// bitmap when one will be made. A size the bitmap would not allow counts as 0.
int64_t TGLDPNGReadStream::ExtraPixelBytes() const {
    if (!BitmapSizeAllowed(FWidth, FHeight, 8)) return 0;
    // The row buffers of GetBufMem: four rows of at most 8 bytes a pixel.
    const int64_t rows = 4 * (int64_t{FWidth} * 8 + 4);
    if (!FAlphaOut || !(FHasAlpha || FPaletteAlpha)) return rows;
    return rows + static_cast<int64_t>(BitmapStride(FWidth, 8)) * FHeight;
}

// Cuts one zeroed block into four parts: current row, previous row, converted line, alpha line.
// The extra 4 bytes leave room for the filter byte in front of each file row and for converters
// that write whole bytes past the last pixel.
void TGLDPNGReadStream::GetBufMem() {
    // A picture without rows needs no row buffers, however wide it claims to be.
    const int64_t width = FHeight > 0 ? FWidth : 0;
    const int64_t rowBytes = GetLineSize(width, FInfo.PixelBits) + 4;
    FLineSize = GetLineSize(width, FBitCount);
    const int64_t lineBytes = FLineSize + 4;
    const int64_t alphaBytes = GetLineSize(width, 8);
    rowBlock_.assign(static_cast<size_t>(2 * rowBytes + lineBytes + alphaBytes), 0);
    uint8_t* p = rowBlock_.data();
    FInfo.CurRow = p;
    FInfo.PrevRow = p + rowBytes;
    FLine = p + 2 * rowBytes;
    FAlphaLine = FLine + lineBytes;
}

// The four pointers only point into rowBlock_, so they are cleared with it.
void TGLDPNGReadStream::FreeBufMem() {
    rowBlock_.clear();
    rowBlock_.shrink_to_fit();
    FInfo.CurRow = FInfo.PrevRow = FLine = FAlphaLine = nullptr;
}

void TGLDPNGReadStream::ReadImage() {
    if (FChunks & pcIDAT) return;  // image done; the chunk loop skips the chunk
    // Image data before the header has no shape to go into.
    if ((FChunks & pcIHDR) == 0) ReadError();
    CheckImageSize();
    CreateDIB();
    GetBufMem();
    // Runs after success and failure alike, so that the inflater and the row buffers are released
    // before an exception travels on.
    auto finish = [this] {
        ZLIBDecodeFlush(FInfo.ZInfo);
        ZLIBDecodeFinish(FInfo.ZInfo);
        FreeBufMem();
        SetCallBackParam(0, 0, 0);
    };
    try {
        DecodeRows();
    } catch (...) {
        finish();
        throw;
    }
    // Set only once DecodeRows has returned normally; a load that threw does not count as having
    // an image.
    FChunks |= pcIDAT;
    finish();
}

void TGLDPNGReadStream::DecodeRows() {
    const int32_t w = FWidth;
    const int64_t h = FHeight;  // 64 bits: the pass arithmetic below must not overflow
    FPasses = FInterlace == 0 ? 1 : 7;
    int64_t total = h;
    if (FPasses == 7) {
        // Sums the rows of all seven passes for the progress range. For h = 8 this is 2 + 2 + 4,
        // then 1, 2 and 4, giving 15.
        total = int64_t{(h + 7) / 8} * 2 + (h + 3) / 4 + (h + 1) / 2;
        if (h >= 5) total += (h + 3) / 8;
        if (h >= 3) total += (h + 1) / 4;
        if (h >= 2) total += h / 2;
    }
    SetCallBackParam(1, total, 98);

    // Palette alpha is left out: its rows hold indices, which ConvertPAlpha translates from the
    // finished bitmap.
    const bool alphaRows = FHasAlpha && FAlphaOut;
    const int32_t byteStep = FBitCount == 24 ? 3 : 1;
    int64_t rowsDone = 0;
    for (int pass = 0; pass < FPasses; ++pass) {
        PassInfo geometry{0, 1, 0, 1};
        auto rows = static_cast<int32_t>(h);
        FPassPixels = w;
        if (FPasses == 7) {
            geometry = kAdam7[pass];
            std::tie(FPassPixels, rows) = PassSize(pass, w, h);
        }
        if (rows == 0) continue;
        // The pixel setters step in bytes for 24-bit rows, so start 4 and step 8 become 12 and 24.
        // For 1- and 4-bit rows the values stay in pixels and the setters find the byte
        // themselves. The alpha steps are never scaled.
        FColStart = geometry.colStart * byteStep;
        FColStep = geometry.colStep * byteStep;
        FAlphaColStart = geometry.colStart;
        FAlphaColStep = geometry.colStep;
        // Bytes of the packed pixels rounded up, plus the filter byte: 5 pixels of 1 bit give 12 /
        // 8 + 1 = 2.
        FInfo.RowLen = static_cast<int32_t>((int64_t{FPassPixels} * FInfo.PixelBits + 7) / 8 + 1);
        // PNG filters each pass as a picture of its own, so the row above its first row must read
        // as zeros.
        std::memset(FInfo.PrevRow, 0, static_cast<size_t>(FInfo.RowLen));

        int64_t y = geometry.rowStart;
        for (int32_t r = 0; r < rows; ++r, y += geometry.rowStep) {
            uint8_t* row = FBitmap->ScanLine(static_cast<int>(y));
            uint8_t* alphaRow = alphaRows ? FAlphaBitmap->ScanLine(static_cast<int>(y)) : nullptr;
            if (png_read_line(FInfo) < 0) ReadError();
            const bool hook = !FPassword.empty() && FOnDecode;
            if (hook)
                FOnDecode(*this, FInfo.CurRow + 1, FInfo.RowLen - 1, static_cast<int32_t>(rowsDone),
                          FPassword);
            // The converter must run before the alpha setter, because the converters for alpha
            // formats fill FAlphaLine as a by-product.
            const uint8_t* line = (this->*FConvert)();
            (this->*FPixelSetter)(row, line);
            if (alphaRow != nullptr) (this->*FAlphaSetter)(alphaRow);
            // Either way PrevRow ends up holding this row, including changes made by the hook, as
            // the reference for unfiltering the next one.
            if (hook)
                std::memcpy(FInfo.PrevRow, FInfo.CurRow, static_cast<size_t>(FInfo.RowLen));
            else
                std::swap(FInfo.CurRow, FInfo.PrevRow);
            ++rowsDone;
            // Reports after rows 2, 6, 10 and so on; pictures under 4 rows report each row.
            if (rowsDone % 4 == 2 || h < 4) DoCallBack(rowsDone);
            if (FStopped) break;
        }
        if (FEndOfData || FStopped) break;
    }
}

// Needs the complete bitmap, since it looks up the alpha of each stored palette index.
void TGLDPNGReadStream::ConvertPAlpha() {
    for (int y = 0; y < FHeight; ++y) {
        uint8_t* alpha = FAlphaBitmap->ScanLine(y);
        for (int x = 0; x < FWidth; ++x)
            alpha[x] = static_cast<uint8_t>(255 - FAlphaTable[FBitmap->PixelIndex(x, y) & 0xFF]);
    }
    FHasAlpha = true;
}

// Converters: the FPassPixels pixels of the row data after CurRow's filter byte.

const uint8_t* TGLDPNGReadStream::ConvertNone() { return FInfo.CurRow + 1; }

// Widens 2-bit pixels to 4-bit ones, two output bytes per input byte: 0x1B, pixels 0, 1, 2, 3,
// becomes 0x01, 0x23. Five pixels write 4 bytes although 3 would hold them.
const uint8_t* TGLDPNGReadStream::Change2to4() {
    const uint8_t* src = FInfo.CurRow + 1;
    const int32_t bytes = (FPassPixels * 2 + 7) / 8;
    for (int32_t i = 0; i < bytes; ++i) {
        const uint8_t b = src[i];
        FLine[2 * i] = static_cast<uint8_t>(((b >> 6) << 4) | ((b >> 4) & 3));
        FLine[2 * i + 1] = static_cast<uint8_t>((((b >> 2) & 3) << 4) | (b & 3));
    }
    return FLine;
}

// PNG stores 16-bit samples high byte first, so taking every second byte keeps the high one:
// 0x1234 becomes 0x12.
const uint8_t* TGLDPNGReadStream::ChangeGray16() {
    const uint8_t* src = FInfo.CurRow + 1;
    for (int32_t i = 0; i < FPassPixels; ++i) FLine[i] = src[2 * i];
    return FLine;
}

const uint8_t* TGLDPNGReadStream::ChangeGray8A() {
    const uint8_t* src = FInfo.CurRow + 1;
    for (int32_t i = 0; i < FPassPixels; ++i) {
        FLine[i] = src[2 * i];
        FAlphaLine[i] = static_cast<uint8_t>(255 - src[2 * i + 1]);
    }
    return FLine;
}

// Each pixel is 4 bytes, with the high bytes of gray and alpha at offsets 0 and 2.
const uint8_t* TGLDPNGReadStream::ChangeGray16A() {
    const uint8_t* src = FInfo.CurRow + 1;
    for (int32_t i = 0; i < FPassPixels; ++i) {
        FLine[i] = src[4 * i];
        FAlphaLine[i] = static_cast<uint8_t>(255 - src[4 * i + 2]);
    }
    return FLine;
}

const uint8_t* TGLDPNGReadStream::RGBtoBGR24() {
    const uint8_t* src = FInfo.CurRow + 1;
    uint8_t* dst = FLine;
    for (int32_t i = 0; i < FPassPixels; ++i, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
    return FLine;
}

const uint8_t* TGLDPNGReadStream::RGBtoBGR48() {
    const uint8_t* src = FInfo.CurRow + 1;
    uint8_t* dst = FLine;
    for (int32_t i = 0; i < FPassPixels; ++i, src += 6, dst += 3) {
        dst[0] = src[4];
        dst[1] = src[2];
        dst[2] = src[0];
    }
    return FLine;
}

// The colour output stays 3 bytes a pixel; alpha goes to FAlphaLine, where 200 is stored as 55.
const uint8_t* TGLDPNGReadStream::RGBAtoBGRA32() {
    const uint8_t* src = FInfo.CurRow + 1;
    uint8_t* dst = FLine;
    for (int32_t i = 0; i < FPassPixels; ++i, src += 4, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        FAlphaLine[i] = static_cast<uint8_t>(255 - src[3]);
    }
    return FLine;
}

// Offsets 4, 2, 0 and 6 are the high bytes of blue, green, red and alpha.
const uint8_t* TGLDPNGReadStream::RGBAtoBGRA64() {
    const uint8_t* src = FInfo.CurRow + 1;
    uint8_t* dst = FLine;
    for (int32_t i = 0; i < FPassPixels; ++i, src += 8, dst += 3) {
        dst[0] = src[4];
        dst[1] = src[2];
        dst[2] = src[0];
        FAlphaLine[i] = static_cast<uint8_t>(255 - src[6]);
    }
    return FLine;
}

// Pixel setters.

void TGLDPNGReadStream::SetPixels_Normal(uint8_t* row, const uint8_t* line) {
    if (FLineSize > 0) std::memcpy(row, line, static_cast<size_t>(FLineSize));
}

// Clears bits as well as setting them, so the row's earlier content does not matter. With start 4
// and step 8, pixel 1 comes from mask 64 of line[0] and lands on column 12, mask 8 of row[1].
void TGLDPNGReadStream::SetPixels_Inter1(uint8_t* row, const uint8_t* line) {
    for (int32_t i = 0; i < FPassPixels; ++i) {
        const int32_t x = FColStart + i * FColStep;
        if (line[i >> 3] & BitROr[i & 7])
            row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | BitROr[x & 7]);
        else
            row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~BitROr[x & 7]);
    }
}

// Even columns sit in the high nibble. The other nibble is kept, as it may belong to a pixel of
// another pass.
void TGLDPNGReadStream::SetPixels_Inter4(uint8_t* row, const uint8_t* line) {
    for (int32_t i = 0; i < FPassPixels; ++i) {
        const int32_t x = FColStart + i * FColStep;
        const uint8_t nibble = (i & 1) ? (line[i >> 1] & 0x0F) : (line[i >> 1] >> 4);
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | nibble)
                    : static_cast<uint8_t>((b & 0x0F) | (nibble << 4));
    }
}

void TGLDPNGReadStream::SetPixels_Inter8(uint8_t* row, const uint8_t* line) {
    for (int32_t i = 0; i < FPassPixels; ++i) row[FColStart + i * FColStep] = line[i];
}

void TGLDPNGReadStream::SetPixels_Inter24(uint8_t* row, const uint8_t* line) {
    for (int32_t i = 0; i < FPassPixels; ++i) {
        uint8_t* d = row + FColStart + i * FColStep;
        d[0] = line[3 * i];
        d[1] = line[3 * i + 1];
        d[2] = line[3 * i + 2];
    }
}

void TGLDPNGReadStream::SetPixels_Normal_A(uint8_t* row) {
    if (FPassPixels > 0) std::memcpy(row, FAlphaLine, static_cast<size_t>(FPassPixels));
}

void TGLDPNGReadStream::SetPixels_InterA(uint8_t* row) {
    for (int32_t i = 0; i < FPassPixels; ++i)
        row[FAlphaColStart + i * FAlphaColStep] = FAlphaLine[i];
}

}  // namespace zorvik
