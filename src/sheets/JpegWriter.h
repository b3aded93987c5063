#pragma once
// Writes a finished sheet as a baseline, sequential JPEG file.
#include <string>

#include "platform/Bitmap.h"

namespace zorvik {

// Encodes sheet (any pixel format; converted to 24 bits first) with the given quality (1..100,
// clamped) as colour or one-component greyscale, in memory, then writes it through a temporary
// file in the target folder renamed over fileName. True when written, false on every failure
// (then neither fileName nor a temporary file is left behind); never throws.
bool SaveSheetJpeg(const Bitmap& sheet, const std::string& fileName, int quality, bool grayScale);

}  // namespace zorvik
