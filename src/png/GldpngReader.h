// SPDX-License-Identifier: MIT
#pragma once
// The PNG reading engine: chunk layer (GldpngReader.cpp) and image decoder (GldpngImage.cpp).
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"
#include "png/Gldlibheader.h"
#include "png/Gldstream.h"
#include "png/Gldzlib.h"

namespace zorvik {

class TGLDPNGReadStream : public TGLDCustomReadStream {
public:
    TGLDPNGReadStream();
    ~TGLDPNGReadStream() override;

    // Where alpha goes (not owned); nullptr for none.
    Bitmap* FAlphaBitmap = nullptr;
    std::string graphicPassword;  // the graphic's password, taken when the private chunk asks
    TGLDPNGPasswordEvent FOnPassword;
    TGLDPNGDECodeEvent FOnDecode;
    int64_t maxPixels = kMaxPixels;

    // Values reported after a load.
    bool FHasAlpha = false;
    bool FGrayScale = false;
    uint8_t FInterlace = 0;
    double FGamma = 0.0;
    uint32_t FSBit = 0;
    int32_t FBGColor = -1;
    int32_t FTransColor = -1;
    int32_t SrcBitCount() const { return FSrcBitCount; }
    const std::string& Comment() const { return FComment; }
    uint8_t UnitSpec() const { return FUnitSpec; }
    int32_t XPixels() const { return FXPixels; }
    int32_t YPixels() const { return FYPixels; }
    // The load decoded image data into a picture of at least one pixel.
    bool GaveImage() const { return (FChunks & pcIDAT) != 0 && FWidth > 0 && FHeight > 0; }

protected:
    void ReadStream() override;
    void CreateDIB() override;
    // The row buffers, and the alpha plane beside the picture when one is made.
    int64_t ExtraPixelBytes() const override;

private:
    using TConvert = const uint8_t* (TGLDPNGReadStream::*)();
    using TPixelSetter = void (TGLDPNGReadStream::*)(uint8_t* row, const uint8_t* line);
    using TAlphaSetter = void (TGLDPNGReadStream::*)(uint8_t* row);

    // Chunk layer.
    void ReadChunk();
    // A chunk's length field; lengths above 2^31 - 1 are invalid PNG and end the load with a
    // read error (FChunkLeft stays a non-negative int32, so no handler's count can overflow).
    int32_t ReadChunkLength();
    void SkipChunk();
    void EndChunk();
    void ReadHeader();
    void ReadPalette();
    void ReadTransColor();
    void ReadBGColor();
    void ReadGamma();
    void ReadAspectData();
    void ReadsBIT();
    void ReadText();
    void ReadZOZData();
    uint32_t ReadGrayOrRGB(int32_t& chunkLeft);

    // Image decoder.
    static int32_t FillIDAT(TGLDZLIBInfo& info);
    void ReadImage();
    void DecodeRows();
    void CheckImageSize() const;
    void GetBufMem();
    void FreeBufMem();
    void ConvertPAlpha();

    const uint8_t* ConvertNone();
    const uint8_t* Change2to4();
    const uint8_t* ChangeGray16();
    const uint8_t* ChangeGray8A();
    const uint8_t* ChangeGray16A();
    const uint8_t* RGBtoBGR24();
    const uint8_t* RGBtoBGR48();
    const uint8_t* RGBAtoBGRA32();
    const uint8_t* RGBAtoBGRA64();

    void SetPixels_Normal(uint8_t* row, const uint8_t* line);
    void SetPixels_Inter1(uint8_t* row, const uint8_t* line);
    void SetPixels_Inter4(uint8_t* row, const uint8_t* line);
    void SetPixels_Inter8(uint8_t* row, const uint8_t* line);
    void SetPixels_Inter24(uint8_t* row, const uint8_t* line);
    void SetPixels_Normal_A(uint8_t* row);
    void SetPixels_InterA(uint8_t* row);

    int32_t FChunkLeft = 0;
    uint32_t FChunkType = 0;
    TGLDPNGChunk FChunks = 0;
    int32_t FColorType = -1;
    uint8_t FAlphaTable[256] = {};
    bool FPaletteAlpha = false;
    bool FAlphaOut = false;
    std::string FPassword;  // row password; empty unless the private chunk asks for one

    TGLDPNGInfo FInfo;
    std::vector<uint8_t> rowBlock_;  // CurRow, PrevRow, FLine, FAlphaLine
    uint8_t* FLine = nullptr;
    uint8_t* FAlphaLine = nullptr;
    int64_t FLineSize = 0;
    int32_t FPasses = 1;
    int32_t FPassPixels = 0;
    int32_t FColStart = 0;
    int32_t FColStep = 1;
    int32_t FAlphaColStart = 0;
    int32_t FAlphaColStep = 1;
    TConvert FConvert = &TGLDPNGReadStream::ConvertNone;
    TPixelSetter FPixelSetter = &TGLDPNGReadStream::SetPixels_Normal;
    TAlphaSetter FAlphaSetter = &TGLDPNGReadStream::SetPixels_Normal_A;
};

}  // namespace zorvik
