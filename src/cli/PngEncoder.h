// SPDX-License-Identifier: MIT
#pragma once
// A plain PNG encoder for the pictures zorvik-cli writes (decode, view -o): 8-bit RGB, no
// interlace, filter type 0 on every row, deflated with zlib.
#include <cstdint>
#include <vector>

namespace zorvik::cli {

// rgb holds width * height * 3 bytes, rows from the top. Throws std::runtime_error when zlib
// fails or the size is not valid for PNG.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace zorvik::cli
