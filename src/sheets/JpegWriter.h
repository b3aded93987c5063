// SPDX-License-Identifier: MIT
#pragma once
// Writes a finished sheet as a baseline, sequential JPEG file: Huffman tables made for the sheet
// (a smaller file, the same pixels), full-resolution colour (4:4:4) from quality 90 up, where
// halving the colour resolution would undo what the quality asks for (4:2:0 below, as libjpeg's
// default), and, for a colour sheet, the sRGB profile (platform/SrgbProfile) in APP2 markers, so
// that colour-managed viewers show the sheet's colours as drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik {

// Encodes sheet (any pixel format; converted to 24 bits first) with the given quality (1..100,
// clamped) as colour (tagged sRGB) or one-component greyscale (untagged), in memory, then writes
// it through a temporary
// file in the target folder renamed over fileName. True when written, false on every failure
// (then neither fileName nor a temporary file is left behind, and reason, when given, receives
// why: the system's error text of the write, or that the sheet could not be encoded); never
// throws.
bool SaveSheetJpeg(const Bitmap& sheet, const std::string& fileName, int quality, bool grayScale,
                   std::string* reason = nullptr);

// The encoding step alone: the JPEG file's bytes in encoded. srgbTag false leaves the sRGB
// profile out (for pixels whose colour space is not known to be sRGB). False (encoded empty)
// when the sheet cannot be encoded; never throws.
bool EncodeSheetJpeg(const Bitmap& sheet, int quality, bool grayScale,
                     std::vector<uint8_t>& encoded, bool srgbTag = true);

// The quality from which colour is kept at full resolution (4:4:4).
inline constexpr int kFullChromaQuality = 90;

}  // namespace zorvik
