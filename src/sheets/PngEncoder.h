// SPDX-License-Identifier: MIT
#pragma once
// A plain PNG encoder for the sheets and the pictures zorvik-cli writes (decode, view -o): 8-bit
// RGB, no interlace, filter type 0 on every row, deflated with zlib; tagged sRGB (with the gAMA and
// cHRM chunks that say the same to readers that do not know sRGB) unless told otherwise.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik {

// rgb holds width * height * 3 bytes, rows from the top. srgbTag false writes no colour-space
// chunks (for pixels whose colour space is not known). Throws std::runtime_error when zlib fails
// or the size is not valid for PNG.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb,
                               bool srgbTag = true);

// A sheet (any pixel format; converted to 24 bits first) as a PNG file tagged sRGB, in memory:
// lossless, so the file decodes to exactly the sheet's pixels. False (encoded empty) when the
// sheet cannot be encoded; never throws.
bool EncodeSheetPng(const Bitmap& sheet, std::vector<uint8_t>& encoded);

}  // namespace zorvik
