// SPDX-License-Identifier: MIT
#include "sheets/ThumbFit.h"

#include <cstdint>

namespace zorvik {

bool FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight,
                TFitBounds& bounds) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return false;
    // Divided in double, then rounded to single precision: ratios that only become equal after
    // the rounding take the height branch, as equal ones do.
    const float pictureRatio =
        static_cast<float>(static_cast<double>(pictureWidth) / pictureHeight);
    const float areaRatio = static_cast<float>(static_cast<double>(areaWidth) / areaHeight);
    // The products are taken in 64 bits so that very tall or wide pictures cannot overflow.
    if (pictureRatio > areaRatio) {
        bounds.width = areaWidth;
        bounds.height = static_cast<int>(int64_t{pictureHeight} * areaWidth / pictureWidth);
        bounds.top = (areaHeight - bounds.height) / 2;
        bounds.left = 0;
    } else {
        bounds.height = areaHeight;
        bounds.width = static_cast<int>(int64_t{pictureWidth} * areaHeight / pictureHeight);
        bounds.left = (areaWidth - bounds.width) / 2;
        bounds.top = 0;
    }
    return true;
}

}  // namespace zorvik
