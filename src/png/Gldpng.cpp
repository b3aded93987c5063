// SPDX-License-Identifier: MIT
#include "png/Gldpng.h"

#include <algorithm>
#include <utility>

#include "png/GldpngReader.h"

namespace zorvik {

TGLDPNG::TGLDPNG()
    : FBitmap(std::make_unique<Bitmap>()), FAlphaBitmap(std::make_unique<Bitmap>()) {}

TGLDPNG::~TGLDPNG() = default;

void TGLDPNG::SetImage(Bitmap* target) {
    FImage = target;
    if (FImage != nullptr && FTransparent != FImage->Transparent())
        FTransparent = FImage->Transparent();
}

Bitmap& TGLDPNG::Image() { return FImage != nullptr ? *FImage : *FBitmap; }
const Bitmap& TGLDPNG::Image() const { return FImage != nullptr ? *FImage : *FBitmap; }

void TGLDPNG::LoadFromStream(TStream& stream) {
    TGLDPNGReadStream reader;
    Bitmap& target = Image();
    reader.FOnDecode = OnDecode;
    reader.FOnPassword = OnPassword;
    reader.graphicPassword = FPassword;
    reader.FMacBinary = FMacBinary;
    reader.FAlphaBitmap = FAlphaBitmap.get();
    reader.FOnHold = OnHold;
    reader.maxPixels = maxPixels_;

    // Our own progress handler serves this load only; the target's comes back afterwards.
    struct ProgressSwap {
        Bitmap& target;
        Bitmap::ProgressHandler saved;
        bool active;
        ~ProgressSwap() {
            if (active) target.OnProgress = std::move(saved);
        }
    } swap{target, {}, static_cast<bool>(OnProgress)};
    if (swap.active) {
        swap.saved = std::move(target.OnProgress);
        target.OnProgress = OnProgress;
    }

    reader.LoadFromStream(target, stream, 0);
    // A load that ends before any image data (an empty file, one cut short after its header, an
    // empty chunk that stops the reader) or with a header of no pixels gives no picture: that is
    // a failure to read, never an empty picture that would leave its cell blank without a word.
    if (!reader.GaveImage()) throw EGLDPNG("PNG has no image data");

    FHasAlpha = reader.FHasAlpha;
    FBitsPerPixel = reader.SrcBitCount();
    FBGColor = reader.FBGColor;
    FTransColor = reader.FTransColor;
    FComment = reader.Comment();
    FGamma = reader.FGamma;
    FSBit = reader.FSBit;
    FUnitSpec = reader.UnitSpec();
    FXPixels = reader.XPixels();
    FYPixels = reader.YPixels();
    FInterlace = reader.FInterlace;
    FGrayScale = reader.FGrayScale;
    if (FImage == nullptr) FTransparent = FBitmap->Transparent();
}

void TGLDPNG::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName);
    LoadFromStream(stream);
}

void TGLDPNG::LoadFromMemory(const uint8_t* data, size_t size) {
    TMemoryStream stream(data, size);
    LoadFromStream(stream);
}

const Bitmap* TGLDPNG::GetAlphaBitmap() const {
    return FAlphaBitmap->Empty() ? nullptr : FAlphaBitmap.get();
}

bool TGLDPNG::GetAlphaBitmap(Bitmap& dest) const {
    if (FAlphaBitmap->Empty()) return false;
    dest.Assign(*FAlphaBitmap);
    return true;
}

void TGLDPNG::FreeAlphaBitmap() { FAlphaBitmap->Clear(); }

void TGLDPNG::SetTransparent(bool flag) {
    if (FImage == nullptr && FBitmap->Transparent() != flag) FBitmap->SetTransparent(flag);
    FTransparent = flag;
}

void TGLDPNG::SetMaxPixels(int64_t pixels) {
    maxPixels_ = std::clamp<int64_t>(pixels, 0, kMaxPixels);
}

}  // namespace zorvik
