// SPDX-License-Identifier: MIT
#pragma once
// Small picture files made on the spot, for the tests, the demo and the benchmark: JPEG through
// the sheet writer, PNG (24-bit, optionally with one transparent colour) and 24-bit BMP.
#include <string>

#include "platform/Bitmap.h"
#include "platform/Color.h"

namespace zorvik::samples {

// A 24-bit picture with a colour gradient, a disc and a border, varied by seed.
Bitmap MakePicture(int width, int height, int seed);
// The colour of the disc in MakePicture(..., seed).
TColor DiscColor(int seed);
// A 24-bit picture of detail finer than any cell shows: 1-pixel stripes, a 1-pixel checkerboard
// and rings ever finer towards the edges. Drawn by the nearest rule it turns solid or into
// moire; averaged, it turns grey.
Bitmap MakeFineLines(int width, int height);
// A 24-bit picture of one colour.
Bitmap MakeSolid(int width, int height, TColor color);

// Each throws std::runtime_error when the file cannot be written.
void WriteJpeg(const std::string& path, const Bitmap& picture, int quality = 85);
// transparent: the colour that a tRNS chunk names transparent, clNone for none.
void WritePng(const std::string& path, const Bitmap& picture, TColor transparent = clNone);
void WriteBmp(const std::string& path, const Bitmap& picture);

}  // namespace zorvik::samples
