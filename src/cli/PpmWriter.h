#pragma once
// Binary PPM (P6, maxval 255) of a bitmap, as decode and view write it.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik::cli {

// The header, then red, green, blue of every pixel, rows from the top: palette entries resolved,
// alpha dropped, transparent pixels written with their stored colour.
std::vector<uint8_t> PpmBytes(const Bitmap& bmp);

}  // namespace zorvik::cli
