// SPDX-License-Identifier: MIT
#pragma once
// Pictures with an alpha channel drawn over a background colour, as a viewer shows them: each
// pixel is alpha * colour + (1 - alpha) * background.
#include "platform/Bitmap.h"
#include "platform/Color.h"

namespace zorvik {

// True for a 32-bit picture whose alpha bytes hold an alpha channel. All zero is taken as no
// alpha: many writers of 32-bit pictures leave that byte unused.
bool HasAlphaChannel(const Bitmap& picture);

// picture (any format) composited over background (plain RGB) by inverseAlpha, a picture of the
// same size whose 8-bit pixels are 255 - alpha, as the PNG reader gives them, in place: the
// picture becomes 24 bits per pixel (a 24-bit one is not copied) and its transparent colour is
// dropped, the alpha now says it all.
void BlendOver(Bitmap& picture, const Bitmap& inverseAlpha, TColor background);

// A 32-bit picture with an alpha channel composited over background, in place: the picture
// becomes 24 bits per pixel.
void BlendOwnAlpha(Bitmap& picture, TColor background);

// The pixels of picture's transparent colour (a colour, or a palette index), which drawing skips
// so that what is under them shows, given background's colour (plain RGB) instead, in place, and
// the transparency turned off: what drawing the picture over background shows, as pixels that
// can be averaged. A palette picture keeps its pixels and changes its palette.
void FillTransparentColor(Bitmap& picture, TColor background);

}  // namespace zorvik
