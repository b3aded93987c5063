// SPDX-License-Identifier: MIT
// Chunk layer of the PNG reader: signature, chunk loop, header checks and ancillary chunks.
#include "png/GldpngReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zorvik {

namespace {

// Walks a PNG stream chunk by chunk and turns the header and ancillary chunks into the settings
// the image decoder works with. ReadStream clears the load state, checks the signature, sets up
// inflation and runs ReadChunk, which reads a length and a type and dispatches on the type.
// ReadHeader has to come first: it picks the conversion and pixel-writing functions, and other
// handlers test bits in FChunks to ignore chunks that arrive too early or too late. Handlers
// subtract what they consume from FChunkLeft, and the loop skips the remainder. Once the loop
// ends, ReadStream applies transparency to the bitmap.
constexpr uint32_t ChunkId(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

constexpr uint32_t kIHDR = ChunkId("IHDR");
constexpr uint32_t kPLTE = ChunkId("PLTE");
constexpr uint32_t ktRNS = ChunkId("tRNS");
constexpr uint32_t kbKGD = ChunkId("bKGD");
constexpr uint32_t kgAMA = ChunkId("gAMA");
constexpr uint32_t kpHYs = ChunkId("pHYs");
constexpr uint32_t ksBIT = ChunkId("sBIT");
constexpr uint32_t ktEXt = ChunkId("tEXt");
constexpr uint32_t ktpNg = ChunkId("tpNg");
constexpr uint32_t kIEND = ChunkId("IEND");
constexpr uint32_t kZOZ3 = ChunkId("ZOZ3");

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// ZLIBDecode hands FillProc nothing but the TGLDZLIBInfo, so Owner carries the reader along with
// it. The stored pointer cannot go stale through a copy, because the base class deletes copying.
TGLDPNGReadStream::TGLDPNGReadStream() {
    FInfo.ZInfo.Owner = this;
    FInfo.ZInfo.FillProc = &TGLDPNGReadStream::FillIDAT;
}

// After a completed load this is a second call, which finds Inflating false and ends nothing
// twice.
TGLDPNGReadStream::~TGLDPNGReadStream() { ZLIBDecodeFinish(FInfo.ZInfo); }

void TGLDPNGReadStream::ReadStream() {
    // A separate alpha plane is wanted only when the alpha target is a different bitmap from the
    // picture itself.
    FAlphaOut = FAlphaBitmap != nullptr && FAlphaBitmap != FBitmap;
    StartCallBack();
    // Mode 0 measures progress by stream position. 30 percent of the 99 available gives this phase
    // a span of 29.
    SetCallBackParam(0, 0, 30);

    FHasAlpha = false;
    FGrayScale = false;
    FPaletteAlpha = false;
    FInterlace = 0;
    FColorType = -1;
    FPassword.clear();
    FBGColor = -1;
    FTransColor = -1;
    FSBit = 0;
    // 255 means opaque. A tRNS chunk may list fewer entries than the palette has, and the entries
    // it leaves out keep this value.
    std::memset(FAlphaTable, 255, sizeof FAlphaTable);
    FChunks = 0;

    uint8_t signature[8] = {};
    ReadByte(signature, 8);
    // A short read copies nothing and sets FEndOfData, so data under 8 bytes fails here as well.
    if (FEndOfData || std::memcmp(signature, kSignature, 8) != 0)
        throw EGLDPNG("PNG LoadStream: Not PNG Format");

    if (ZLIBDecodeInit(FInfo.ZInfo) != 0) throw EGLDPNG("PNG LoadStream: Error ZLIB");
    try {
        ReadChunk();
    } catch (...) {
        // Inflation state and row buffers are released on both paths, so the object holds neither
        // after a failed load.
        ZLIBDecodeFinish(FInfo.ZInfo);
        FreeBufMem();
        throw;
    }
    ZLIBDecodeFinish(FInfo.ZInfo);
    FreeBufMem();

    // With a full alpha channel there is no single transparent colour to apply, and ended or
    // stopped data gets no finishing steps.
    if (FEndOfData || FStopped || FHasAlpha) return;

    if (FTransColor != -1) {
        FBitmap->SetTransparent(true);
        FBitmap->SetTransparentColor(FTransColor);
        // The bitmap has already been given the index form; just the reported field is rewritten
        // as RGB. This has to happen here because LoadFromStream frees FColorTable as soon as
        // ReadStream returns.
        if (IsPaletteIndexColor(FTransColor)) {
            const int index = PaletteIndexOf(FTransColor);
            // Unjudged palette alpha (no image data) names no real entry.
            if (index < 256) {
                const RGBQuad& q = FColorTable[static_cast<size_t>(index)];
                FTransColor = RGBColor(q.red, q.green, q.blue);
            }
        }
    }
    if (FPaletteAlpha && FAlphaOut) ConvertPAlpha();
    EndCallBack();
}

int32_t TGLDPNGReadStream::ReadChunkLength() {
    // Once the data has ended ReadMDword gives 0, so a truncated file yields length 0 instead of
    // an exception, and the loop in ReadChunk then stops on FEndOfData.
    const uint32_t length = ReadMDword();
    if (length > uint32_t{INT32_MAX}) throw EGLDPNG("Read Image (PNG): Read Error");
    return static_cast<int32_t>(length);
}

// Reads length, type, data and CRC in that order until IEND, the end of the data or a stop. A
// handler that returns early leaves FChunkLeft untouched, so its chunk is passed over like an
// unknown one.
void TGLDPNGReadStream::ReadChunk() {
    while (!FEndOfData && !FStopped && (FChunks & pcIEND) == 0) {
        FChunkLeft = ReadChunkLength();
        FChunkType = ReadMDword();
        switch (FChunkType) {
            case kIHDR:
                ReadHeader();
                break;
            case kPLTE:
                ReadPalette();
                break;
            case ktRNS:
                ReadTransColor();
                break;
            case kbKGD:
                ReadBGColor();
                break;
            case kgAMA:
                ReadGamma();
                break;
            case kpHYs:
                ReadAspectData();
                break;
            case ksBIT:
                ReadsBIT();
                break;
            case ktEXt:
                ReadText();
                break;
            case ktpNg:
                ReadZOZData();
                break;
            case ChunkId("IDAT"):
                ReadImage();
                break;
            case kIEND:
                EndChunk();
                break;
            default:
                break;
        }
        // The test matters: ReadSkipByte treats a count of 0 as a stop, so skipping a fully
        // consumed chunk would end the load.
        if (FChunkLeft > 0) SkipChunk();
        // These four bytes must still be consumed, or the next length would be read from the CRC.
        ReadMDword();  // CRC, never checked
    }
}

void TGLDPNGReadStream::SkipChunk() {
    ReadSkipByte(FChunkLeft);
    FChunkLeft = 0;
}

// Setting the bit ends the loop in ReadChunk, but only after the CRC of this chunk has been read.
void TGLDPNGReadStream::EndChunk() { FChunks |= pcIEND; }

// Turns the 13 header bytes into three separate sizes: PixelBits in the file, FSrcBitCount without
// alpha, and FBitCount in the bitmap. For 16-bit RGB with alpha these are 64, 48 and 24.
void TGLDPNGReadStream::ReadHeader() {
    if (FChunks & pcIHDR) throw EGLDPNG("Read Header(PNG): appear two IHDR");
    FWidth = static_cast<int32_t>(ReadMDword());
    FHeight = static_cast<int32_t>(ReadMDword());
    const int depth = Read1Byte();
    int colorType = Read1Byte() & 7;
    if (colorType == 1 || colorType == 5 || colorType == 7)
        throw EGLDPNG("Read Header(PNG): Error ColorType");
    // Alpha is split off into a flag, so type 6 becomes 2 and type 4 becomes 0. Later code
    // therefore sees just 0, 2 or 3 in FColorType.
    if (colorType & 4) {
        FHasAlpha = true;
        colorType &= ~4;
    }
    FColorType = colorType;

    int pixelBits = 0;
    switch (FColorType) {
        case 0:
            // If the data ran out before the depth byte, Read1Byte gave 0, which is refused here
            // too.
            if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
                throw EGLDPNG("Read Header(PNG): Error Bitdepth");
            if (FHasAlpha && depth < 8) throw EGLDPNG("Read Header(PNG): not Use AlphaChannel");
            FGrayScale = true;
            FSrcBitCount = depth;
            if (FHasAlpha) {
                pixelBits = depth * 2;
                FBitCount = 8;
                FConvert = depth == 8 ? &TGLDPNGReadStream::ChangeGray8A
                                      : &TGLDPNGReadStream::ChangeGray16A;
            } else {
                pixelBits = depth;
                // Depth 2 is widened to 4 bits and depth 16 is reduced to 8; 1, 4 and 8 pass
                // through unchanged.
                switch (depth) {
                    case 2:
                        FBitCount = 4;
                        FConvert = &TGLDPNGReadStream::Change2to4;
                        break;
                    case 16:
                        FBitCount = 8;
                        FConvert = &TGLDPNGReadStream::ChangeGray16;
                        break;
                    default:
                        FBitCount = depth;
                        FConvert = &TGLDPNGReadStream::ConvertNone;
                        break;
                }
            }
            break;
        case 2:
            if (depth != 8 && depth != 16) throw EGLDPNG("Read Header(PNG): Error BitDepth");
            FSrcBitCount = depth * 3;
            FBitCount = 24;
            pixelBits = depth * (FHasAlpha ? 4 : 3);
            if (depth == 8)
                FConvert =
                    FHasAlpha ? &TGLDPNGReadStream::RGBAtoBGRA32 : &TGLDPNGReadStream::RGBtoBGR24;
            else
                FConvert =
                    FHasAlpha ? &TGLDPNGReadStream::RGBAtoBGRA64 : &TGLDPNGReadStream::RGBtoBGR48;
            break;
        default:  // 3, palette
            if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
                throw EGLDPNG("Read Header(PNG): Error BitDepth");
            FSrcBitCount = depth;
            pixelBits = depth;
            FBitCount = depth == 2 ? 4 : depth;
            FConvert =
                depth == 2 ? &TGLDPNGReadStream::Change2to4 : &TGLDPNGReadStream::ConvertNone;
            break;
    }
    // png_read_line derives the filter distance from this, so it has to count alpha: 64 bits give
    // 8 bytes.
    FInfo.PixelBits = pixelBits;

    if (Read1Byte() > 1) throw EGLDPNG("Read Header(PNG): not support Compression");
    if (Read1Byte() > 1) throw EGLDPNG("Read Header(PNG): not supprt Filter");
    const uint8_t interlace = Read1Byte();
    if (interlace > 1) throw EGLDPNG("Read Header(PNG): not interlace type");

    FInterlace = interlace;
    if (FInterlace == 0) {
        FPixelSetter = &TGLDPNGReadStream::SetPixels_Normal;
        FAlphaSetter = &TGLDPNGReadStream::SetPixels_Normal_A;
    } else {
        // Interlaced pixels are placed individually, and 1-bit and 4-bit pixels share bytes, so
        // the writer depends on the bitmap's depth.
        switch (FBitCount) {
            case 1:
                FPixelSetter = &TGLDPNGReadStream::SetPixels_Inter1;
                break;
            case 4:
                FPixelSetter = &TGLDPNGReadStream::SetPixels_Inter4;
                break;
            case 8:
                FPixelSetter = &TGLDPNGReadStream::SetPixels_Inter8;
                break;
            default:
                FPixelSetter = &TGLDPNGReadStream::SetPixels_Inter24;
                break;
        }
        FAlphaSetter = &TGLDPNGReadStream::SetPixels_InterA;
    }
    FChunks |= pcIHDR;
    DoCallBack(0);
    // Two 4-byte sizes and five single bytes were read. Extra bytes in a longer header are skipped
    // by ReadChunk.
    FChunkLeft -= 13;
}

// Accepts one palette, after the header and before image data; later ones are skipped.
void TGLDPNGReadStream::ReadPalette() {
    if ((FChunks & pcIHDR) == 0 || (FChunks & (pcPLTE | pcIDAT)) != 0) return;
    // The table has 256 entries, so surplus ones are dropped. A length of 770 gives 256 colours
    // and leaves 2 bytes for SkipChunk.
    const int32_t n = FChunkLeft < 0 ? 0 : std::min(FChunkLeft / 3, 256);
    for (int32_t i = 0; i < n; ++i) {
        RGBQuad& q = FColorTable[static_cast<size_t>(i)];
        q.red = Read1Byte();
        q.green = Read1Byte();
        q.blue = Read1Byte();
    }
    FColorCount = n;
    FChunks |= pcPLTE;
    FChunkLeft -= n * 3;
    DoCallBack(0);
}

// One gray sample or three RGB samples of a tRNS or bKGD chunk, as a colour value.
uint32_t TGLDPNGReadStream::ReadGrayOrRGB(int32_t& chunkLeft) {
    const int depth = FColorType == 0 ? FSrcBitCount : FSrcBitCount / 3;
    if (FColorType == 0) {
        uint32_t v = ReadMWord();
        // Scales the sample to 0..255 so that the largest value becomes 255: a 4-bit 10 becomes
        // 170, and 15 becomes 255.
        switch (depth) {
            case 16:
                v >>= 8;
                break;
            case 1:
                v *= 255;
                break;
            case 2:
                v *= 85;
                break;
            case 4:
                v *= 17;
                break;
            default:
                break;
        }
        chunkLeft -= 2;
        return v + (v << 8) + (v << 16);
    }
    uint32_t rgb[3];
    for (uint32_t& c : rgb) {
        const uint32_t v = ReadMWord();
        // Samples are stored as 16 bits at either depth. 0x1234 at depth 16 keeps 0x12, while at
        // depth 8 the value sits in the low byte.
        c = depth == 16 ? v >> 8 : v & 0xFF;
    }
    chunkLeft -= 6;
    return rgb[0] + (rgb[1] << 8) + (rgb[2] << 16);
}

void TGLDPNGReadStream::ReadTransColor() {
    if ((FChunks & pcIHDR) == 0 || (FChunks & pcIDAT) != 0 || FHasAlpha) return;
    if (FColorType == 3) {
        // The palette must be known first, since FColorCount limits how many alpha entries are
        // taken.
        if ((FChunks & pcPLTE) == 0) return;
        const int32_t n = std::min(FChunkLeft, FColorCount);
        ReadByte(FAlphaTable, n);  // an empty read stops the load
        if (n > 0) FChunkLeft -= n;
        FTransColor = kTransPaletteAlpha;
    } else {
        FTransColor = static_cast<int32_t>(ReadGrayOrRGB(FChunkLeft));
    }
    DoCallBack(0);
}

void TGLDPNGReadStream::ReadBGColor() {
    if ((FChunks & pcIHDR) == 0) return;
    if (FColorType == 3) {
        // The marker above the low 24 bits tells an index from an RGB value: index 5 is stored as
        // 0x01000005.
        FBGColor = 0x01000000 + Read1Byte();
        FChunkLeft -= 1;
    } else {
        FBGColor = static_cast<int32_t>(ReadGrayOrRGB(FChunkLeft));
    }
    DoCallBack(0);
}

void TGLDPNGReadStream::ReadGamma() {
    if ((FChunks & pcIHDR) == 0 || (FChunks & (pcIDAT | pcPLTE)) != 0) return;
    // The file stores gamma times 100000, so 45455 becomes 0.45455.
    FGamma = ReadMDword() / 100000.0;
    FChunkLeft -= 4;
    DoCallBack(0);
}

void TGLDPNGReadStream::ReadAspectData() {
    if ((FChunks & pcIHDR) == 0 || (FChunks & pcIDAT) != 0) return;
    FXPixels = static_cast<int32_t>(ReadMDword());
    FYPixels = static_cast<int32_t>(ReadMDword());
    FUnitSpec = Read1Byte();
    FChunkLeft -= 9;
    DoCallBack(0);
}

void TGLDPNGReadStream::ReadsBIT() {
    if ((FChunks & pcIHDR) == 0 || (FChunks & (pcIDAT | pcPLTE)) != 0) return;
    if (FColorType != 2 && FColorType != 3) return;
    const int count = FHasAlpha ? 4 : 3;
    uint32_t bits = 0;
    // Packs one byte per channel, the first lowest: 5, 6, 5 becomes 0x050605. Alpha, if present,
    // takes the top byte.
    for (int i = 0; i < count; ++i) bits |= uint32_t{Read1Byte()} << (8 * i);
    FSBit = bits;
    FChunkLeft -= count;
    DoCallBack(0);
}

void TGLDPNGReadStream::ReadText() {
    if (FChunkLeft <= 0) return;
    const int32_t length = FChunkLeft;
    // The single read below takes the whole chunk, so nothing may be left for SkipChunk.
    FChunkLeft = 0;
    // Checked before allocating: a chunk that claims more than the data holds ends the load.
    if (!Available(length)) {
        // The null destination is never written: the count exceeds the data, so ReadByte sets
        // FEndOfData and returns first.
        ReadByte(nullptr, length);
        return;
    }
    std::string data(static_cast<size_t>(length), '\0');
    ReadByte(data.data(), length);
    if (FEndOfData || FStopped) return;
    const size_t zero = data.find('\0');
    std::string text = FComment;
    if (!text.empty()) text += "\r\n";
    // The keyword ends at the first NUL. Without one, the whole chunk lands here and the text line
    // stays empty.
    text += data.substr(0, zero);
    text += "\r\n";
    if (zero != std::string::npos) text += data.substr(zero + 1);
    text += "\r\n";
    FComment = std::move(text);
    DoCallBack(0);
}

void TGLDPNGReadStream::ReadZOZData() {
    if ((FChunks & pcIHDR) == 0 || (FChunks & (pcTPNG | pcIDAT)) != 0) return;
    const uint32_t tag = ReadMDword();
    FChunkLeft -= 4;
    // A different tag leaves pcTPNG clear, so a later chunk of this type can still be accepted.
    if (FChunkLeft <= 0 || tag != kZOZ3) return;
    const uint8_t flag = Read1Byte();
    FChunkLeft -= 1;
    FChunks |= pcTPNG;
    DoCallBack(0);
    if (flag != 0) {
        // The preset password is the starting value, and the event, if set, is called with it
        // afterwards.
        FPassword = graphicPassword;
        if (FOnPassword) FOnPassword(*this, FPassword);
    }
}

}  // namespace zorvik
