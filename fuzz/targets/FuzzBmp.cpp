// SPDX-License-Identifier: MIT
// BMP files: the file header, the DIB header, colour tables, masks, run-length data and rows.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzTargets.h"
#include "platform/BmpReader.h"
#include "platform/Errors.h"

namespace zorvik::fuzz {

int FuzzBmp(const uint8_t* data, size_t size) {
    // Pictures claiming more than 2^22 pixels are skipped: run-length pictures need almost no
    // data for the largest size, and clearing such a bitmap under the sanitizers stalls the
    // fuzzer (see fuzz/slow/).
    if (size >= 26) {
        const auto le32 = [&](size_t at) {
            return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                   uint32_t{data[at + 3]} << 24;
        };
        const int64_t width = static_cast<int32_t>(le32(18));
        const int64_t height = static_cast<int32_t>(le32(22));
        if (le32(14) != 12 && width * height > (int64_t{1} << 22)) return 0;
        if (le32(14) != 12 && width * -height > (int64_t{1} << 22)) return 0;
    }
    try {
        const Bitmap picture = ReadBmpMemory(std::span(data, size));
        if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}

}  // namespace zorvik::fuzz
