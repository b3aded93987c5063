// SPDX-License-Identifier: MIT
#pragma once
// Writes a finished sheet as a baseline, sequential JPEG file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik {

// Encodes sheet (any pixel format; converted to 24 bits first) with the given quality (1..100,
// clamped) as colour or one-component greyscale, in memory, then writes it through a temporary
// file in the target folder renamed over fileName. True when written, false on every failure
// (then neither fileName nor a temporary file is left behind, and reason, when given, receives
// why: the system's error text of the write, or that the sheet could not be encoded); never
// throws.
bool SaveSheetJpeg(const Bitmap& sheet, const std::string& fileName, int quality, bool grayScale,
                   std::string* reason = nullptr);

// The encoding step alone: the JPEG file's bytes in encoded. False (encoded empty) when the
// sheet cannot be encoded; never throws.
bool EncodeSheetJpeg(const Bitmap& sheet, int quality, bool grayScale,
                     std::vector<uint8_t>& encoded);

}  // namespace zorvik
