// SPDX-License-Identifier: MIT
// The checks and the DIB blocks every plug-in's answer goes through (declared in SpiPlugin.h).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/Errors.h"
#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

namespace {

// Rejects picture sizes that are not positive or hold too many pixels, and packs a bitmap into two
// heap blocks: a 40-byte header with its colour table, and the pixel rows. BitmapToDib does not
// check the size itself, so its caller runs CheckSize first. FreeDeleter frees the blocks if
// anything fails on the way; once both are filled they belong to the caller, who releases them
// with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void CheckSize(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) {
        throw EInvalidGraphic("Bad picture size");
    }
}

std::pair<void*, void*> BitmapToDib(const Bitmap& bitmap) {
    const int bitCount = bitmap.BitCount();
    const int height = bitmap.Height();
    const size_t stride = bitmap.Stride();
    size_t colors = 0;
    // Only indexed bitmaps get a colour table: 8 bits give 256 entries, so the info block takes 40
    // + 4 * 256 = 1064 bytes.
    if (bitCount <= 8) colors = size_t{1} << bitCount;

    std::unique_ptr<uint8_t, FreeDeleter> info(
        static_cast<uint8_t*>(std::calloc(1, 40 + colors * 4)));
    std::unique_ptr<uint8_t, FreeDeleter> bits(
        static_cast<uint8_t*>(std::malloc(stride * static_cast<size_t>(height))));
    if (!info || !bits) throw std::bad_alloc();

    uint8_t* h = info.get();
    Put32(h, 40);
    Put32(h + 4, static_cast<uint32_t>(bitmap.Width()));
    Put32(h + 8, static_cast<uint32_t>(height));
    Put16(h + 12, 1);
    Put16(h + 14, static_cast<uint16_t>(bitCount));
    Put32(h + 20, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
    Put32(h + 32, static_cast<uint32_t>(colors));
    const auto& palette = bitmap.Palette();
    // calloc has zeroed the table, so entries past the end of a short palette stay black.
    for (size_t i = 0; i < colors && i < palette.size(); ++i) {
        uint8_t* entry = h + 40 + 4 * i;
        entry[0] = palette[i].blue;
        entry[1] = palette[i].green;
        entry[2] = palette[i].red;
    }
    // Bitmap rows are top-down and padded like DIB rows; the DIB stores them bottom-up.
    for (int y = 0; y < height; ++y) {
        // With a height of 3, row 0 goes to slot 2 and row 2 to slot 0.
        std::memcpy(bits.get() + static_cast<size_t>(height - 1 - y) * stride, bitmap.ScanLine(y),
                    stride);
    }
    return {info.release(), bits.release()};
}

}  // namespace zorvik::spi
