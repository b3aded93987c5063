// SPDX-License-Identifier: MIT
#pragma once
// JPEG decoding through libjpeg at full size with the library's default quality settings.
// Colour pictures (YCbCr, RGB, CMYK, YCCK) become 24-bit bitmaps; greyscale pictures 8-bit
// bitmaps with a grey palette. A truncated or slightly damaged file yields what could be decoded
// (libjpeg fills the rest); anything libjpeg cannot decode raises EInvalidGraphic with its message.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Sampling.h"

namespace zorvik {

// Throws EFileError when the file cannot be read, EInvalidGraphic for bad data or a picture
// larger than kMaxPixels.
// With a sampling request (drawSize set), only the picture as drawn is kept (see RowSampler.h),
// turned upright from the request's orientation, and the request is marked sampled.
// cmykProfile, when a valid CMYK profile, converts the samples of a CMYK picture to sRGB; other
// profiles are the caller's to apply.
Bitmap ReadJpegFile(const std::string& fileName, TSampling* sampling = nullptr,
                    std::span<const uint8_t> cmykProfile = {});
Bitmap ReadJpegMemory(std::span<const uint8_t> data, TSampling* sampling = nullptr,
                      std::span<const uint8_t> cmykProfile = {});

}  // namespace zorvik
