// SPDX-License-Identifier: MIT
#pragma once
// Writes small device-independent bitmaps and BMP files in every layout the readers accept, so
// the tests can make their own fixtures.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik::test {

enum class DibHeader { Core, Info, V4, V5 };

inline constexpr uint32_t kRgb = 0;
inline constexpr uint32_t kRle8 = 1;
inline constexpr uint32_t kRle4 = 2;
inline constexpr uint32_t kBitfields = 3;

struct DibLayout {
    DibHeader header = DibHeader::Info;
    int bitCount = 24;
    uint32_t compression = kRgb;
    bool topDown = false;
    // Red, green and blue masks for kBitfields (and what 16 and 32-bit kRgb pixels use).
    uint32_t masks[3] = {0, 0, 0};
    // Colour table entries written (0: all 2^bitCount) and stored as the header's clrUsed.
    uint32_t clrUsed = 0;
};

struct Dib {
    std::vector<uint8_t> info;  // header, masks of a plain info header, colour table
    std::vector<uint8_t> bits;  // the pixel rows or run-length data
};

// picture: a palette bitmap of layout.bitCount bits for 1, 4 and 8 bits, otherwise any bitmap
// (its colours are packed into 16, 24 or 32 bits).
Dib WriteDib(const Bitmap& picture, const DibLayout& layout);
// The file header followed by the DIB.
std::vector<uint8_t> WriteBmpFile(const Dib& dib);

void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v);
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v);

}  // namespace zorvik::test
