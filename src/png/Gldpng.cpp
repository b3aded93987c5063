#include "png/Gldpng.h"

#include <algorithm>

namespace zorvik {

TGLDPNG::TGLDPNG() : FBitmap(std::make_unique<Bitmap>()), FAlphaBitmap(std::make_unique<Bitmap>()) {}

TGLDPNG::~TGLDPNG() = default;

void TGLDPNG::SetImage(Bitmap* target) {
    FImage = target;
    if (FImage != nullptr && FTransparent != FImage->Transparent()) FTransparent = FImage->Transparent();
}

Bitmap& TGLDPNG::Image() { return FImage != nullptr ? *FImage : *FBitmap; }
const Bitmap& TGLDPNG::Image() const { return FImage != nullptr ? *FImage : *FBitmap; }

void TGLDPNG::LoadFromStream(TStream&) { throw EGLDPNG("PNG LoadStream: Not PNG Format"); }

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

void TGLDPNG::SetMaxPixels(int64_t pixels) { FMaxPixels = std::clamp<int64_t>(pixels, 0, kMaxPixels); }

}  // namespace zorvik
