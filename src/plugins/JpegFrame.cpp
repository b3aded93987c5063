// SPDX-License-Identifier: MIT
#include "plugins/JpegFrame.h"

#include "platform/Errors.h"

namespace zorvik::spi {

namespace {

// Finds a JPEG picture's size by hopping over marker segments to the first frame header, whose
// big-endian fields give the result; running out of bytes first ends in an exception.
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

bool StartsAsJpeg(std::span<const uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

PictureSize JpegFrameSize(std::span<const uint8_t> data) {
    if (!StartsAsJpeg(data)) throw EInvalidGraphic("Not a JPEG file");
    size_t pos = 2;
    while (pos + 4 <= data.size()) {
        if (data[pos] != 0xFF) throw EInvalidGraphic("Bad JPEG marker");
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            pos += 2;
            continue;
        }
        const uint16_t length = BigEndian16(data.data() + pos + 2);
        if (length < 2) throw EInvalidGraphic("Bad JPEG segment");
        // C4, C8 and CC lie in the frame range but mark Huffman tables, a reserved code and
        // arithmetic conditioning.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The fields up to the component count fill 8 bytes from the length on, 10 with the
            // marker.
            if (length < 8 || pos + 10 > data.size()) break;
            const int height = BigEndian16(data.data() + pos + 5);
            const int width = BigEndian16(data.data() + pos + 7);
            const int components = data[pos + 9];
            CheckSize(width, height);
            return {width, height, 8 * components};
        }
        // The length counts its own two bytes but not the marker: 16 at pos 2 leads to 20.
        pos += 2 + size_t{length};
    }
    throw EInvalidGraphic("JPEG file without a frame");
}

}  // namespace zorvik::spi
