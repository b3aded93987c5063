#pragma once
// Turning a device-independent bitmap (a BITMAPINFOHEADER with its colour table, and the pixel
// rows) into a Bitmap, as the plug-in host and the BMP reader need it. Every size is checked
// against the bytes given; bad data raises EInvalidGraphic.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Bitmap.h"

namespace zorvik {

// biCompression values of a DIB header.
inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitfields = 3;
inline constexpr uint32_t kBiAlphaBitfields = 6;

// info: the header (BITMAPINFOHEADER, V4 or V5 sizes) followed by the colour table or bit
// fields; bits: the pixel rows (bottom-up for a positive height, top-down for a negative one).
// Supports 1, 4, 8, 16, 24 and 32 bits with BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS.
// The result keeps 1, 4 and 8-bit pictures as palette bitmaps and 24-bit ones as 24-bit;
// 16 and 32-bit pictures become 24-bit.
Bitmap DibToBitmap(std::span<const uint8_t> info, std::span<const uint8_t> bits);

}  // namespace zorvik
