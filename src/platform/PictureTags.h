// SPDX-License-Identifier: MIT
#pragma once
// What a picture file says about how it is shown: its Exif orientation and its embedded ICC colour
// profile, found in a JPEG's APP1 ("Exif") and APP2 ("ICC_PROFILE") segments, a PNG's eXIf and
// iCCP chunks, a TIFF's IFD0 (tags 274 and 34675) or a WebP's EXIF and ICCP chunks. Only what
// holds them is read: the segments before a JPEG's first scan, the chunks before a PNG's first
// image data, IFD0, the WebP chunk headers. Other kinds of file, and malformed blocks, have none:
// a bad tag is never an error. So have the formats whose plug-ins turn and convert the picture
// themselves (HEIF, AVIF, JPEG XL, camera raw files, which are TIFF files inside and are told by
// their names): that happens once, there.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// Profiles larger than this are not taken (real ones are a few KiB to a few MiB).
inline constexpr size_t kMaxIccProfileBytes = size_t{16} << 20;

struct TPictureTags {
    int orientation = 1;              // Exif orientation 1..8 (1: stored upright)
    std::vector<uint8_t> iccProfile;  // empty: none
};

// The date a photo was taken, from its Exif block (DateTimeOriginal, "YYYY:MM:DD HH:MM:SS",
// the camera's local time); empty when the file has none, or cannot be read. Read from the
// same blocks as the tags above.
std::string ReadDateTakenFromFile(const std::string& fileName);

// The tags of a file held in memory; fileName, when known, tells camera raw files.
TPictureTags ReadPictureTags(std::span<const uint8_t> file, std::string_view fileName = {});
// The tags of a file on disk; none when the file cannot be read or is not a regular file (the
// picture's reader reports that).
TPictureTags ReadPictureTagsFromFile(const std::string& fileName);

}  // namespace zorvik
