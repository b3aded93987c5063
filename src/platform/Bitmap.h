// SPDX-License-Identifier: MIT
#pragma once
// The device-independent bitmap every layer draws into and reads pictures into.
// 1, 4 and 8 bits per pixel use the palette; 24 bits are stored blue, green, red; 32 bits blue,
// green, red, alpha. Rows are top-down and each is padded to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Color.h"
#include "platform/PixelBuffer.h"

namespace zorvik {

// No picture may hold more pixels than this (2^28); larger sizes are refused before allocating.
inline constexpr int64_t kMaxPixels = int64_t{1} << 28;

struct RGBQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};

enum class ProgressStage { Starting, Running, Ending };

// True when a bitmap of this size and depth is allowed (non-negative, at most kMaxPixels pixels,
// row arithmetic within range) and a valid bit count (1, 4, 8, 24, 32).
bool BitmapSizeAllowed(int64_t width, int64_t height, int bitCount);
// Bytes per row of a bitmap, padded to 4 bytes.
size_t BitmapStride(int width, int bitCount);

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel (the leftmost pixel in the
// highest bits), and setting it.
inline int PackedIndex(const uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        default:
            return row[x];
    }
}
inline void SetPackedIndex(uint8_t* row, int x, int bits, int value) {
    switch (bits) {
        case 1: {
            const int shift = 7 - (x & 7);
            row[x >> 3] =
                static_cast<uint8_t>((row[x >> 3] & ~(1 << shift)) | ((value & 1) << shift));
            break;
        }
        case 4:
            if (x & 1) {
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
            } else {
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
            }
            break;
        default:
            row[x] = static_cast<uint8_t>(value);
    }
}

class Bitmap {
public:
    // Progress reports of a reader filling this bitmap: stage, percent 0..100.
    using ProgressHandler = std::function<void(ProgressStage stage, int percent)>;

    Bitmap() = default;
    // A zero-filled bitmap; throws EInvalidGraphic when the size is not allowed.
    Bitmap(int width, int height, int bitCount = 24);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    size_t Stride() const { return stride_; }

    // Makes the bitmap 0 x 0, 24 bits, no palette, not transparent.
    void Clear();
    // Changes width and height; the pixels that stay inside keep their value, new ones are 0.
    // Throws EInvalidGraphic when the size is not allowed.
    void SetSize(int width, int height);
    // Changes the pixel format (1, 4, 8, 24 or 32); the pixels are converted like To24 would
    // when going to 24 or 32 bits, and zeroed otherwise. Throws EInvalidGraphic for other counts.
    void SetPixelFormat(int bitCount);
    // Reshapes in one step: format, size, zero pixels; palette and transparency are kept.
    void Reshape(int bitCount, int width, int height);

    uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
    const uint8_t* ScanLine(int y) const {
        return pixels_.data() + static_cast<size_t>(y) * stride_;
    }
    uint8_t* Bits() { return pixels_.data(); }
    const uint8_t* Bits() const { return pixels_.data(); }
    size_t ByteSize() const { return pixels_.size(); }

    // Palette of up to 256 entries (for 1, 4 and 8 bits per pixel). Throws when larger.
    const std::vector<RGBQuad>& Palette() const { return palette_; }
    void SetPalette(std::vector<RGBQuad> palette);

    // Transparency: when set, pixels of TransparentColor are not drawn. The colour is a colour
    // value or, for palette bitmaps, a palette-index colour (PaletteIndexColor).
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor c) { transparentColor_ = c; }

    // Palette index (1, 4, 8 bits) or 0 for the other formats.
    int PixelIndex(int x, int y) const;
    // The pixel's colour as a plain colour value (red low byte), palette resolved.
    TColor PixelColor(int x, int y) const;
    // True when the pixel is of the transparent colour (and transparency is on).
    bool IsTransparentPixel(int x, int y) const;

    // Copies picture, palette, format and transparency (not the progress handler).
    void Assign(const Bitmap& other);
    // A 24-bit copy of this bitmap; transparency carried over, a palette-index transparent colour
    // turned into the colour of that entry.
    Bitmap To24() const;

    ProgressHandler OnProgress;

private:
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 24;
    size_t stride_ = 0;
    PixelBuffer pixels_;
    std::vector<RGBQuad> palette_;
    bool transparent_ = false;
    TColor transparentColor_ = clNone;
};

}  // namespace zorvik
