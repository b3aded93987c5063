// SPDX-License-Identifier: MIT
// The tags of a picture file: JPEG segments, PNG chunks, TIFF directories and WebP chunks
// (ReadPictureTags), the Exif block itself (ExifOrientation), and turning a small picture upright
// by what was found.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzTargets.h"
#include "platform/Orientation.h"
#include "platform/PictureTags.h"

namespace zorvik::fuzz {

int FuzzExif(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const TPictureTags tags = ReadPictureTags(bytes);
    const int direct = ExifOrientation(bytes);
    if (tags.orientation < 1 || tags.orientation > 8 || direct < 1 || direct > 8) std::abort();
    if (tags.iccProfile.size() > kMaxIccProfileBytes) std::abort();
    const Bitmap upright = Upright(Bitmap(3, 2, 24), tags.orientation);
    const bool swapped = tags.orientation >= 5;
    if (upright.Width() != (swapped ? 2 : 3) || upright.Height() != (swapped ? 3 : 2)) std::abort();
    return 0;
}

}  // namespace zorvik::fuzz
