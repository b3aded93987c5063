// SPDX-License-Identifier: MIT
#include "png/Sfunc.h"

namespace zorvik {

// Row size, format and palette helpers that share no state and leave the table's storage to the
// caller. Three pixels of 24 bits make 72 bits, 9 bytes, stored as 12.
int64_t GetLineSize(int64_t width, int64_t bits) { return ((width * bits + 7) / 8 + 3) / 4 * 4; }

int ZOZPixelFormat(int bits) {
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 32:
            return bits;
        default:
            return 24;
    }
}

int CreateGrayScalePalette(RGBQuad* table, int bits) {
    int count = 256;
    int step = 1;
    switch (bits) {
        case 1:
            count = 2;
            step = 255;
            break;
        case 2:
            count = 4;
            step = 85;
            break;
        case 4:
            count = 16;
            step = 17;
            break;
        default:
            break;
    }
    for (int k = 0; k < count; ++k) {
        // The last entry reaches full white at each depth: 1 * 255, 3 * 85, 15 * 17 and 255 * 1.
        const auto level = static_cast<uint8_t>(k * step);
        table[k] = RGBQuad{level, level, level, 0};
    }
    return count;
}

std::vector<RGBQuad> CreatePaletteHandle(const RGBQuad* table, int count) {
    std::vector<RGBQuad> palette;
    // A negative count must stop here, since the cast below would turn it into a huge size.
    if (count <= 0) return palette;
    palette.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        palette.push_back(RGBQuad{table[i].blue, table[i].green, table[i].red, 0});
    return palette;
}

}  // namespace zorvik
