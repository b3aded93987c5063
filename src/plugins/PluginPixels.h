// SPDX-License-Identifier: MIT
#pragma once
// Pixels as the plug-ins over decoding libraries get them (interleaved 8-bit RGB or RGBA rows,
// top-down) turned into the bitmaps they hand back: 24-bit, or 32-bit blue, green, red, alpha
// with straight (unassociated) alpha, which the host composites over the sheet background.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Bitmap.h"

namespace zorvik::spi {

// A bitmap of rows of interleaved R, G, B (and A when alpha) bytes, each row stride bytes apart.
// An alpha channel that is opaque everywhere gives a 24-bit bitmap.
Bitmap BitmapFromRgb(const uint8_t* pixels, size_t stride, int width, int height, bool alpha);

// Straight alpha from colours premultiplied by it, in place (a 32-bit bitmap; others are left).
void Unpremultiply(Bitmap& picture);

// A 32-bit bitmap whose alpha is 255 everywhere becomes 24-bit: the host then holds and copies a
// quarter less and draws it as the opaque picture it is.
void DropOpaqueAlpha(Bitmap& picture);

}  // namespace zorvik::spi
