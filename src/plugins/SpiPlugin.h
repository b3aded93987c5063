// SPDX-License-Identifier: MIT
#pragma once
// What every plug-in we ship shares: the four entry points of zorvik/spi.h, implemented once
// (SpiPlugin.cpp) over the description of one format that each plug-in defines under a name of
// its own (kGifFormat, kHeifFormat, ...). SpiPlugin.cpp is compiled into each plug-in with
// ZORVIK_SPI_FORMAT naming that format; the unique names let the fuzz targets link the formats
// of several plug-ins into one program.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik::spi {

struct PictureSize {
    int width = 0;
    int height = 0;
    int depth = 0;  // bits per pixel of the file
};

struct Format {
    const char* description;                                 // plug-in information 1
    std::vector<std::pair<const char*, const char*>> masks;  // (file mask, format name)
    // True when the file of this name, whose start is head (SPI_HEADER_BYTES, zeros after its
    // end), is this format.
    bool (*IsMine)(const char* fileName, std::span<const uint8_t> head);
    // Size and depth from the file's bytes; throws EInvalidGraphic for bad data.
    PictureSize (*ReadSize)(std::span<const uint8_t> data);
    // The first picture of the file; throws EInvalidGraphic for bad data.
    Bitmap (*Decode)(std::span<const uint8_t> data);
};

// Defined by the plug-ins.
extern const Format kGifFormat;
extern const Format kHeifFormat;
extern const Format kJpegFormat;
extern const Format kJxlFormat;
extern const Format kPngFormat;
extern const Format kRawFormat;
extern const Format kTiffFormat;
extern const Format kWebpFormat;

// Checks a size read from a file before anything is allocated from it.
void CheckSize(int64_t width, int64_t height);

// The DIB blocks of a bitmap as the interface hands them over: header and colour table, and the
// bottom-up pixel rows, both from malloc. Throws std::bad_alloc when memory runs out.
std::pair<void*, void*> BitmapToDib(const Bitmap& bitmap);

}  // namespace zorvik::spi
