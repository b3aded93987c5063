/*
 * Builds a binary PPM in memory: a short text header, then three bytes for each pixel taken
 * through PixelColor.
 */
#include "cli/PpmWriter.h"

#include <string>

#include "platform/Color.h"

namespace zorvik::cli {

std::vector<uint8_t> PpmBytes(const Bitmap& bmp) {
    const std::string header =
        "P6\n" + std::to_string(bmp.Width()) + " " + std::to_string(bmp.Height()) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    // Multiplied as size_t, since an int product could overflow for a large bitmap; a 2x2 one
    // needs 12 bytes after the header.
    out.reserve(out.size() +
                static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height()) * 3);
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            const TColor c = bmp.PixelColor(x, y);
            out.push_back(GetRValue(c));
            out.push_back(GetGValue(c));
            out.push_back(GetBValue(c));
        }
    }
    return out;
}

}  // namespace zorvik::cli
