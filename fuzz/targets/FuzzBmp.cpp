// SPDX-License-Identifier: MIT
// BMP files: the file header, the DIB header, colour tables, masks, run-length data and rows.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzTargets.h"
#include "platform/BmpReader.h"
#include "platform/Errors.h"
#include "platform/Sampling.h"

namespace zorvik::fuzz {

int FuzzBmp(const uint8_t* data, size_t size) {
    // Pictures of every declared size are read: those that would need more than the limit are
    // refused before they are allocated, as the program refuses them (the limit is kept small
    // so that each run stays quick under the sanitizers; the check is the same for any limit).
    TSampling limit;
    limit.maxBytes = int64_t{64} << 20;
    try {
        const Bitmap picture = ReadBmpMemory(std::span(data, size),
                                             [&limit](int64_t bytes) { limit.CheckNeed(bytes); });
        if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}

}  // namespace zorvik::fuzz
