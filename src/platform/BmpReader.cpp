// SPDX-License-Identifier: MIT
#include "platform/BmpReader.h"

#include "platform/Dib.h"
#include "platform/Errors.h"
#include "platform/FileBytes.h"

namespace zorvik {

namespace {
constexpr size_t kFileHeader = 14;

uint32_t U32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
           (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
}  // namespace

Bitmap ReadBmpMemory(std::span<const uint8_t> data) {
    if (data.size() < kFileHeader + 4)
        throw EInvalidGraphic("Invalid bitmap: the file is too short");
    if (data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic("Invalid bitmap: not a BMP file");
    // The file header's own size field is often wrong and is not needed; the pixel offset is.
    const uint64_t offBits = U32(data, 10);
    const uint64_t headerSize = U32(data, kFileHeader);
    if (offBits > data.size())
        throw EInvalidGraphic(
            "Invalid bitmap: the pixel data offset lies beyond the end of the file");
    if (offBits < kFileHeader + headerSize)
        throw EInvalidGraphic("Invalid bitmap: the pixel data offset lies inside the header");
    // The header, masks and colour table lie between the file header and the pixels. A BMP
    // file's alpha is the one its header declares by an alpha mask; the fourth byte of a plain
    // 32-bit pixel is unused, and old writers left anything in it.
    return DibToBitmap(data.subspan(kFileHeader, static_cast<size_t>(offBits) - kFileHeader),
                       data.subspan(static_cast<size_t>(offBits)), TRgb32Byte::Unused);
}

Bitmap ReadBmpFile(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    try {
        return ReadBmpMemory(bytes);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(std::string(e.what()) + " (" + fileName + ")");
    }
}

}  // namespace zorvik
