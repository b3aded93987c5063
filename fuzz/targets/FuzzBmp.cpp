// BMP files: the file header, the DIB header, colour tables, masks, run-length data and rows.
#include <cstdlib>
#include <span>

#include "FuzzTargets.h"
#include "platform/BmpReader.h"
#include "platform/Errors.h"

namespace zorvik::fuzz {

int FuzzBmp(const uint8_t* data, size_t size) {
    try {
        const Bitmap picture = ReadBmpMemory(std::span(data, size));
        if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}

}  // namespace zorvik::fuzz
