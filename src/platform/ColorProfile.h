// SPDX-License-Identifier: MIT
#pragma once
// Colour management: pictures that carry an ICC profile are converted to sRGB (perceptual intent,
// through lcms2), so that wide-gamut photos keep their colours on a sheet.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/Bitmap.h"

namespace zorvik {

// Converts picture from the colour space of iccProfile to sRGB in place: the pixels of a 24- or
// 32-bit picture (alpha kept) or the palette of a 1-, 4- or 8-bit one. RGB profiles apply to
// every format; grey profiles to palette pictures (whose entries are grey levels) and to 24- and
// 32-bit pictures whose every pixel is grey (a grey picture scaled into colour). Returns
// false, leaving the picture untouched, when the profile is broken, empty or of another colour
// space: a bad profile is never an error.
bool ConvertToSrgb(Bitmap& picture, std::span<const uint8_t> iccProfile);

// Rows of CMYK samples, as a JPEG decoder gives them, converted through a CMYK profile into blue,
// green, red sRGB. inverted: the samples are stored inverted (255 means no ink), as in files
// with an Adobe marker.
class TCmykToSrgb {
public:
    // Not Valid() when the profile is broken or not a CMYK profile.
    TCmykToSrgb(std::span<const uint8_t> iccProfile, bool inverted);
    ~TCmykToSrgb();
    TCmykToSrgb(const TCmykToSrgb&) = delete;
    TCmykToSrgb& operator=(const TCmykToSrgb&) = delete;

    bool Valid() const { return transform_ != nullptr; }
    void Convert(const uint8_t* cmyk, uint8_t* bgr, int width) const;

private:
    void* transform_ = nullptr;
};

}  // namespace zorvik
