// SPDX-License-Identifier: MIT
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/Errors.h"

namespace zorvik {

namespace {
// Holds an uncompressed picture as one block of padded rows and changes its size, depth and
// content. Width, height, depth and stride describe that block, so they must change together with
// it; Reshape does this for the constructor, SetSize and the palette formats. Pixel reads go
// through PixelIndex and PixelColor, which resolve the palette; To24 builds on them, and
// SetPixelFormat builds on To24. Callers keep pixel coordinates inside the bitmap, as reads do not
// check them.
bool ValidBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}
}  // namespace

bool BitmapSizeAllowed(int64_t width, int64_t height, int bitCount) {
    if (!ValidBitCount(bitCount) || width < 0 || height < 0) return false;
    if (width > std::numeric_limits<int32_t>::max() || height > std::numeric_limits<int32_t>::max())
        return false;
    // Both sides are at most 2^31 - 1 by now, so the product stays below 2^62 and cannot overflow
    // the 64-bit type before it is compared.
    if (width * height > kMaxPixels) return false;
    // Row bytes of the widest allowed row (2^28 pixels at 32 bits) fit easily in 64 bits.
    return true;
}

size_t BitmapStride(int width, int bitCount) {
    // Rounds the row's bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, 16 bytes.
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4;
}

Bitmap::Bitmap(int width, int height, int bitCount) { Reshape(bitCount, width, height); }

void Bitmap::Clear() {
    width_ = height_ = 0;
    bitCount_ = 24;
    stride_ = 0;
    pixels_ = PixelBuffer();
    palette_.clear();
    transparent_ = false;
    transparentColor_ = clNone;
}

void Bitmap::Reshape(int bitCount, int width, int height) {
    if (!BitmapSizeAllowed(width, height, bitCount))
        throw EInvalidGraphic("Bitmap: invalid size " + std::to_string(width) + " x " +
                              std::to_string(height) + " at " + std::to_string(bitCount) +
                              " bits per pixel");
    // Empty bitmaps hold no pixel memory, whatever their nominal width.
    const size_t stride = (width == 0 || height == 0) ? 0 : BitmapStride(width, bitCount);
    // Allocated before any member changes: if this throws, size, depth and stride are still the
    // old ones, and SetSize relies on that when it puts the old pixels back.
    PixelBuffer pixels(stride * static_cast<size_t>(height));
    pixels_ = std::move(pixels);
    stride_ = stride;
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
}

void Bitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    Bitmap old;
    old.width_ = width_;
    old.height_ = height_;
    old.bitCount_ = bitCount_;
    old.stride_ = stride_;
    old.pixels_ = std::move(pixels_);
    try {
        Reshape(bitCount_, width, height);
    } catch (...) {
        pixels_ = std::move(old.pixels_);
        throw;
    }
    const int rows = std::min(height_, old.height_);
    // Bytes of the narrower row; the smaller stride brings this to 0 when either the old or the
    // new bitmap is empty.
    const size_t bytes = std::min(BitmapStride(std::min(width_, old.width_), bitCount_),
                                  std::min(stride_, old.stride_));
    // Bitmaps without pixels hold no memory; memcpy must not see their null rows.
    if (bytes == 0) return;
    for (int y = 0; y < rows; ++y) std::memcpy(ScanLine(y), old.ScanLine(y), bytes);
}

void Bitmap::SetPixelFormat(int bitCount) {
    if (!ValidBitCount(bitCount))
        throw EInvalidGraphic("Bitmap: invalid pixel format " + std::to_string(bitCount));
    if (bitCount == bitCount_) return;
    if ((bitCount == 24 || bitCount == 32) && !Empty()) {
        Bitmap converted = To24();
        if (bitCount == 32) {
            Bitmap wide(width_, height_, 32);
            for (int y = 0; y < height_; ++y) {
                const uint8_t* s = converted.ScanLine(y);
                uint8_t* d = wide.ScanLine(y);
                for (int x = 0; x < width_; ++x) {
                    d[4 * x] = s[3 * x];
                    d[4 * x + 1] = s[3 * x + 1];
                    d[4 * x + 2] = s[3 * x + 2];
                    // To24 yields no alpha, so each pixel is made opaque.
                    d[4 * x + 3] = 0xFF;
                }
            }
            converted = std::move(wide);
        }
        // Only pixels and stride are taken over. The palette and transparent colour stay, so a
        // palette-index transparent colour matches no pixel from here on.
        pixels_ = std::move(converted.pixels_);
        stride_ = converted.stride_;
        bitCount_ = bitCount;
        return;
    }
    Reshape(bitCount, width_, height_);
}

void Bitmap::SetPalette(std::vector<RGBQuad> palette) {
    if (palette.size() > 256) throw EInvalidGraphic("Bitmap: palette of more than 256 entries");
    palette_ = std::move(palette);
}

int Bitmap::PixelIndex(int x, int y) const {
    return bitCount_ <= 8 ? PackedIndex(ScanLine(y), x, bitCount_) : 0;
}

TColor Bitmap::PixelColor(int x, int y) const {
    if (bitCount_ <= 8) {
        const size_t i = static_cast<size_t>(PixelIndex(x, y));
        // An index with no entry, possible when the palette is shorter than the depth allows,
        // reads as black.
        if (i >= palette_.size()) return clBlack;
        const RGBQuad& q = palette_[i];
        return RGBColor(q.red, q.green, q.blue);
    }
    const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * (bitCount_ / 8);
    return RGBColor(p[2], p[1], p[0]);
}

bool Bitmap::IsTransparentPixel(int x, int y) const {
    if (!transparent_ || transparentColor_ == clNone) return false;
    if (IsPaletteIndexColor(transparentColor_)) {
        // Compared by index, so another entry of the same colour is not transparent; a plain
        // colour, tested below, matches every entry that has it.
        return bitCount_ <= 8 && PixelIndex(x, y) == PaletteIndexOf(transparentColor_);
    }
    return PixelColor(x, y) == ColorToRGB(transparentColor_);
}

void Bitmap::Assign(const Bitmap& other) {
    if (this == &other) return;
    width_ = other.width_;
    height_ = other.height_;
    bitCount_ = other.bitCount_;
    stride_ = other.stride_;
    pixels_ = other.pixels_;
    palette_ = other.palette_;
    transparent_ = other.transparent_;
    transparentColor_ = other.transparentColor_;
}

Bitmap Bitmap::To24() const {
    Bitmap out(width_, height_, 24);
    // The Empty test matters for a bitmap of zero width but some height, whose rows have no memory
    // to copy.
    for (int y = 0; y < height_ && !Empty(); ++y) {
        uint8_t* d = out.ScanLine(y);
        if (bitCount_ == 24) {
            std::memcpy(d, ScanLine(y), static_cast<size_t>(width_) * 3);
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            const TColor c = PixelColor(x, y);
            d[3 * x] = GetBValue(c);
            d[3 * x + 1] = GetGValue(c);
            d[3 * x + 2] = GetRValue(c);
        }
    }
    out.transparent_ = transparent_;
    out.transparentColor_ = transparentColor_;
    // The copy has no palette, so the index is looked up here; with 2 entries, index 5 gives
    // clNone and no pixel counts as transparent.
    if (IsPaletteIndexColor(transparentColor_)) {
        const size_t i = static_cast<size_t>(PaletteIndexOf(transparentColor_));
        out.transparentColor_ = i < palette_.size()
                                    ? RGBColor(palette_[i].red, palette_[i].green, palette_[i].blue)
                                    : clNone;
    }
    return out;
}

}  // namespace zorvik
