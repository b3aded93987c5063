// SPDX-License-Identifier: MIT
#pragma once
// Small bitmap and palette helpers of the PNG reader.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik {

// Bytes of one device-independent bitmap row: (width x bits + 7) div 8, rounded up to 4.
int64_t GetLineSize(int64_t width, int64_t bits);

// Pixel format for a bit count: 1, 4, 8 and 32 stay, anything else is 24.
int ZOZPixelFormat(int bits);

// Gray levels for a sample depth: 1 -> 2 entries, 2 -> 4, 4 -> 16, else 256. Fills table from
// entry 0 and returns the number of entries.
int CreateGrayScalePalette(RGBQuad* table, int bits);

// The first count entries of a colour table as a palette (reserved bytes 0).
std::vector<RGBQuad> CreatePaletteHandle(const RGBQuad* table, int count);

}  // namespace zorvik
