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
#include "reading/PictureRead.h"

namespace zorvik {

// The picture as the request asks (its look is the caller's to apply): whole, or, with a draw
// size, only the picture as drawn (see RowSampler.h), nearest or smooth; either way turned
// upright from the stored orientation (1..8). The result's width and height are the full upright
// picture's. cmykProfile, when a valid CMYK profile, converts the samples of a CMYK picture to
// sRGB; other profiles are the caller's to apply.
// Throws EFileError when the file cannot be read, EInvalidGraphic for bad data or a picture
// larger than kMaxPixels, EPictureTooLarge (before decoding) when its pixels and the decoder's
// buffers (a progressive picture's coefficients) need more than request.maxBytes; the result
// never holds a failure.
TPictureRead ReadJpegFile(const std::string& fileName, const TSampling& request,
                          int orientation = 1, std::span<const uint8_t> cmykProfile = {});
TPictureRead ReadJpegMemory(std::span<const uint8_t> data, const TSampling& request,
                            int orientation = 1, std::span<const uint8_t> cmykProfile = {});
// The whole picture as stored.
Bitmap ReadJpegMemory(std::span<const uint8_t> data);

}  // namespace zorvik
