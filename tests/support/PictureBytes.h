// SPDX-License-Identifier: MIT
#pragma once
// Small PNG, BMP, icon and GIF files built byte by byte inside the tests. Header-only: a test
// binary that includes it links ZLIB::ZLIB.
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace zorvik::test {

using Bytes = std::vector<uint8_t>;

inline void PutBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void PutLittle(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// An 8-bit PNG, colour type 2 (samples: r, g, b per pixel) or 3 (samples: one index per pixel,
// palette: r, g, b per entry), unfiltered rows; trns is written as a tRNS chunk when not empty.
inline Bytes MakePng(int width, int height, int colorType, const Bytes& samples,
                     const Bytes& palette = {}, const Bytes& trns = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBig32(ihdr, static_cast<uint32_t>(width));
    PutBig32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(colorType), 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    if (!palette.empty()) PngChunk(out, "PLTE", palette);
    if (!trns.empty()) PngChunk(out, "tRNS", trns);
    const size_t rowBytes = samples.size() / static_cast<size_t>(height);
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        auto row = samples.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

// An 8-bit RGB PNG of one colour.
inline Bytes SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Bytes samples;
    for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {r, g, b});
    return MakePng(width, height, 2, samples);
}

// A bottom-up BMP with an info header: 24 bits (pixels: b, g, r per pixel, top row first) or
// 8 bits (pixels: one index per pixel, palette: b, g, r, 0 per entry).
inline Bytes MakeBmp(int width, int height, int bitCount, const Bytes& pixels,
                     const Bytes& palette = {}) {
    const uint32_t bytesPerPixel = static_cast<uint32_t>(bitCount / 8);
    const uint32_t rowBytes = static_cast<uint32_t>(width) * bytesPerPixel;
    const uint32_t stride = (rowBytes + 3) & ~3u;
    const uint32_t pixelBytes = stride * static_cast<uint32_t>(height);
    const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
    Bytes out = {'B', 'M'};
    PutLittle(out, offset + pixelBytes, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, offset, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<uint32_t>(width), 4);
    PutLittle(out, static_cast<uint32_t>(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, static_cast<uint32_t>(bitCount), 2);
    PutLittle(out, 0, 4);
    PutLittle(out, pixelBytes, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, static_cast<uint32_t>(palette.size() / 4), 4);
    PutLittle(out, 0, 4);
    out.insert(out.end(), palette.begin(), palette.end());
    for (int y = height - 1; y >= 0; --y) {
        auto row =
            pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<uint32_t>(y));
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
        for (uint32_t pad = rowBytes; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

// A 24-bit BMP of one colour.
inline Bytes SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {b, g, r});
    return MakeBmp(width, height, 24, pixels);
}

// A 1 x 1 icon: icon directory, one entry, a 32-bit DIB of doubled height with its AND mask.
inline Bytes TinyIcon() {
    Bytes dib;
    PutLittle(dib, 40, 4);
    PutLittle(dib, 1, 4);
    PutLittle(dib, 2, 4);
    PutLittle(dib, 1, 2);
    PutLittle(dib, 32, 2);
    for (int i = 0; i < 6; ++i) PutLittle(dib, 0, 4);
    PutLittle(dib, 0xFF0000FF, 4);  // the pixel
    PutLittle(dib, 0, 4);           // AND mask row
    Bytes out;
    PutLittle(out, 0, 2);
    PutLittle(out, 1, 2);
    PutLittle(out, 1, 2);
    out.insert(out.end(), {1, 1, 0, 0});
    PutLittle(out, 1, 2);
    PutLittle(out, 32, 2);
    PutLittle(out, static_cast<uint32_t>(dib.size()), 4);
    PutLittle(out, 22, 4);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// A 1 x 1 GIF89a with a two-colour table (red, black), pixel 0.
inline Bytes TinyGif() {
    return {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255,  0,    0, 0,   0,
            0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, 0x3B};
}

}  // namespace zorvik::test
