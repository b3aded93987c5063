// SPDX-License-Identifier: MIT
#pragma once
// The size of a JPEG picture from its first start-of-frame marker, found by walking the marker
// segments without decoding: for the JPEG plug-in's picture information and the JPEG previews
// inside camera raw files.
#include <cstdint>
#include <span>

#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

// True when the bytes start like a JPEG file.
bool StartsAsJpeg(std::span<const uint8_t> data);

// Width, height and bits per pixel; throws EInvalidGraphic when there is no sound frame header
// or the size is not allowed.
PictureSize JpegFrameSize(std::span<const uint8_t> data);

}  // namespace zorvik::spi
