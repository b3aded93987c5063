// SPDX-License-Identifier: MIT
#pragma once
// The first image directory (IFD0) of a TIFF structure, as far as showing a picture needs it: its
// orientation and its ICC profile. The one reader of both a TIFF file's and an Exif block's IFD0
// (an Exif block is a TIFF structure too). Malformed structures give what could be read: a bad
// tag is never an error.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorvik {

struct TTiffIfd0 {
    int orientation = 1;              // tag 274, 1..8 (1 when missing or out of range)
    std::vector<uint8_t> iccProfile;  // tag 34675, empty when missing or too large
    // When asked for: DateTimeOriginal (tag 36867 of the Exif directory that IFD0 points to),
    // "YYYY:MM:DD HH:MM:SS"; empty when missing or not of that form (blanks for unknown).
    std::string dateTaken;
};

// Reads count bytes at offset of the structure, or nothing when it ends before them.
using TiffBytesReader = std::function<std::optional<std::vector<uint8_t>>(uint64_t, size_t)>;

// Classic TIFF ("II*\0", "MM\0*") and BigTIFF ("II+\0", "MM\0+"). The orientation may be stored
// as SHORT or LONG and with a count above 1, as some writers do: its first value counts, as other
// readers take it. A profile is read when it is at most maxProfileBytes long (0: never).
// dateTaken: also follow IFD0's Exif pointer for the date the photo was taken.
TTiffIfd0 ReadTiffIfd0(const TiffBytesReader& read, size_t maxProfileBytes, bool dateTaken = false);

}  // namespace zorvik
