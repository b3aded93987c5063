// SPDX-License-Identifier: MIT
#pragma once
// Exif orientation: which of the eight ways a camera stored a picture, and turning a picture
// upright from it.
#include <cstdint>
#include <span>

#include "platform/Bitmap.h"

namespace zorvik {

// The orientation tag (1..8) of IFD0 of an Exif block in TIFF layout (a JPEG APP1 segment after
// its "Exif\0\0", the data of a PNG eXIf chunk or a WebP EXIF chunk), SHORT or LONG, the first of
// several values. 1 (upright) when the block is malformed or has no valid tag: a bad Exif block is
// never an error.
int ExifOrientation(std::span<const uint8_t> tiff);

// The picture turned upright from the stored orientation (1..8; any other value returns the
// picture as it is). Orientations 5..8 swap width and height. Format, palette and transparency
// are kept.
Bitmap Upright(const Bitmap& picture, int orientation);

}  // namespace zorvik
