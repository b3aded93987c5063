// SPDX-License-Identifier: MIT
#pragma once
// The PNG graphic class: decodes a PNG file or memory block straight into a caller's bitmap.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Errors.h"
#include "png/Gldlibheader.h"
#include "png/Stream.h"

namespace zorvik {

class TGLDPNG {
public:
    TGLDPNG();
    ~TGLDPNG();
    TGLDPNG(const TGLDPNG&) = delete;
    TGLDPNG& operator=(const TGLDPNG&) = delete;

    // The bitmap the next loads decode into; nullptr selects the object's own bitmap again.
    // The target is borrowed, never freed.
    void SetImage(Bitmap* target);

    // One PNG picture from the stream's position to its end. Throws EGLDPNG for bad data,
    // EFileError when the stream cannot be read. Data that ends before the image leaves the
    // target untouched.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    void LoadFromMemory(const uint8_t* data, size_t size);

    // The current target (the own bitmap when no target is set).
    Bitmap& Image();
    const Bitmap& Image() const;

    // The alpha output of the last load (8 bits, 255 - alpha, gray palette), nullptr when none.
    const Bitmap* GetAlphaBitmap() const;
    // Copies the alpha output into dest; false (dest untouched) when there is none.
    bool GetAlphaBitmap(Bitmap& dest) const;
    void FreeAlphaBitmap();

    int Width() const { return Image().Width(); }
    int Height() const { return Image().Height(); }
    bool Empty() const { return Image().Empty(); }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool flag);

    // Options handed to the reader.
    bool MacBinary() const { return FMacBinary; }
    void SetMacBinary(bool on) { FMacBinary = on; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& password) { FPassword = password; }
    TGLDPNGPasswordEvent OnPassword;
    TGLDPNGDECodeEvent OnDecode;
    // When set, installed as the target's progress handler for the duration of a load.
    Bitmap::ProgressHandler OnProgress;
    // When set, told the bytes of the picture and its alpha output before a load allocates them
    // (a caller's memory budget); it may wait until there is room.
    std::function<void(int64_t bytes)> OnHold;
    // Pictures of more pixels than this are refused as read errors (at most kMaxPixels).
    void SetMaxPixels(int64_t pixels);
    int64_t MaxPixels() const { return maxPixels_; }

    // Values reported by the last load that returned normally.
    bool HasAlpha() const { return FHasAlpha; }
    int BitsPerPixel() const { return FBitsPerPixel; }
    TColor BGColor() const { return FBGColor; }
    TColor TransColor() const { return FTransColor; }
    const std::string& Comment() const { return FComment; }
    double Gamma() const { return FGamma; }
    uint32_t SBit() const { return FSBit; }
    uint8_t UnitSpec() const { return FUnitSpec; }
    int32_t XPixels() const { return FXPixels; }
    int32_t YPixels() const { return FYPixels; }
    uint8_t Interlace() const { return FInterlace; }
    bool GrayScale() const { return FGrayScale; }

private:
    Bitmap* FImage = nullptr;
    std::unique_ptr<Bitmap> FBitmap;
    std::unique_ptr<Bitmap> FAlphaBitmap;
    std::string FPassword;
    bool FMacBinary = true;
    bool FTransparent = false;
    int64_t maxPixels_ = kMaxPixels;

    bool FHasAlpha = false;
    int FBitsPerPixel = 0;
    TColor FBGColor = clNone;
    TColor FTransColor = clNone;
    std::string FComment;
    double FGamma = 0.0;
    uint32_t FSBit = 0;
    uint8_t FUnitSpec = 0;
    int32_t FXPixels = 0;
    int32_t FYPixels = 0;
    uint8_t FInterlace = 0;
    bool FGrayScale = false;
};

}  // namespace zorvik
