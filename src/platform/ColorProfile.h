#pragma once
// Colour management: pictures that carry an ICC profile are converted to sRGB (perceptual intent,
// through lcms2), so that wide-gamut photos keep their colours on a sheet.
#include <cstdint>
#include <span>

#include "platform/Bitmap.h"

namespace zorvik {

// Converts picture from the colour space of iccProfile to sRGB in place: the pixels of a 24- or
// 32-bit picture (alpha kept) or the palette of a 1-, 4- or 8-bit one. RGB profiles apply to
// every format, grey profiles to palette pictures (whose entries are grey levels). Returns
// false, leaving the picture untouched, when the profile is broken, empty or of another colour
// space: a bad profile is never an error.
bool ConvertToSrgb(Bitmap& picture, std::span<const uint8_t> iccProfile);

}  // namespace zorvik
