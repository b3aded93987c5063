// SPDX-License-Identifier: MIT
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

// What a DIB's information header says, read by ReadDibHeader, the one parser of it.
struct DibHeader {
    size_t size = 0;     // biSize: 12 (core), 40, 52, 56, 108 or 124
    int64_t width = 0;   // above 0
    int64_t height = 0;  // above 0; topDown tells the row order
    bool topDown = false;
    int planes = 1;
    int bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue (bit fields only)
    uint32_t alphaMask = 0;         // bit fields only: V3, V4 and V5 headers, BI_ALPHABITFIELDS
    size_t tableOffset = 0;         // where the colour table starts in the info block
    size_t entrySize = 4;           // colour table entries: 3 bytes after a core header
    uint64_t colorEntries = 0;      // entries the colour table holds (0 above 8 bits)
    uint64_t infoBytes = 0;         // header, masks and colour table together
    uint64_t bitsBytes = 0;         // the pixel rows of an uncompressed picture (0 for RLE)
};

// Reads and checks the header at the start of info (which must hold the header, its masks and
// its colour table); throws EInvalidGraphic for a header that cannot be converted.
DibHeader ReadDibHeader(std::span<const uint8_t> info);

// What the fourth byte of a 32-bit BI_RGB pixel holds. BMP files leave it unused (alpha there is
// declared by an alpha mask); plug-ins hand back straight alpha in it.
enum class TRgb32Byte { Unused, Alpha };

// info: the header (BITMAPINFOHEADER, V4 or V5 sizes) followed by the colour table or bit
// fields; bits: the pixel rows (bottom-up for a positive height, top-down for a negative one).
// Supports 1, 4, 8, 16, 24 and 32 bits with BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS and
// BI_ALPHABITFIELDS. The result keeps 1, 4 and 8-bit pictures as palette bitmaps and 24-bit ones
// as 24-bit; 16 and 32-bit pictures become 24-bit, or 32-bit (blue, green, red, straight alpha)
// when they have an alpha channel (an alpha mask, or fourthByte Alpha) that is not zero
// everywhere: an alpha of all zeros is an unused byte, the picture is opaque.
Bitmap DibToBitmap(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                   TRgb32Byte fourthByte = TRgb32Byte::Alpha);

}  // namespace zorvik
