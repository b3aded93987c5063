// SPDX-License-Identifier: MIT
#include "gui/BitmapImage.h"

#include <cstring>

namespace zorvik {

QImage BitmapToQImage(const Bitmap& bitmap) {
    if (bitmap.Empty()) return QImage();
    const Bitmap rgb = bitmap.BitCount() == 24 ? Bitmap() : bitmap.To24();
    const Bitmap& src = bitmap.BitCount() == 24 ? bitmap : rgb;
    QImage image(src.Width(), src.Height(), QImage::Format_RGB888);
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* in = src.ScanLine(y);
        uint8_t* out = image.scanLine(y);
        // Bitmap rows are blue, green, red; RGB888 is red, green, blue.
        for (int x = 0; x < src.Width(); ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return image;
}

}  // namespace zorvik
