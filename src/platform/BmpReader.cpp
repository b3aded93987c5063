// SPDX-License-Identifier: MIT
#include "platform/BmpReader.h"

#include <array>
#include <filesystem>
#include <system_error>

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

// The pixels of the bitmap DibToBitmap makes for the header at the start of the DIB: its own
// depth up to 8 bits, at most 32 bits above (a run-length picture declares any size in a few
// bytes). 0 when the header is refused (the conversion then fails before allocating).
int64_t DeclaredPixelBytes(std::span<const uint8_t> dib) {
    try {
        const DibHeader h = ReadDibHeader(dib);
        const int bitCount = h.bitCount <= 8 ? h.bitCount : 32;
        if (!BitmapSizeAllowed(h.width, h.height, bitCount)) return 0;
        return static_cast<int64_t>(BitmapStride(static_cast<int>(h.width), bitCount)) * h.height;
    } catch (const EInvalidGraphic&) {
        return 0;
    }
}
}  // namespace

Bitmap ReadBmpMemory(std::span<const uint8_t> data) { return ReadBmpMemory(data, nullptr); }

Bitmap ReadBmpMemory(std::span<const uint8_t> data,
                     const std::function<void(int64_t bytes)>& need) {
    if (need && data.size() > kFileHeader) need(DeclaredPixelBytes(data.subspan(kFileHeader)));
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

Bitmap ReadBmpFile(const std::string& fileName) { return ReadBmpFile(fileName, nullptr); }

Bitmap ReadBmpFile(const std::string& fileName, const std::function<void(int64_t bytes)>& need) {
    if (need) {
        // The header, its masks and the largest colour table, read before the whole file.
        std::array<uint8_t, kFileHeader + 124 + 16 + 256 * 4> head{};
        ReadFileStart(fileName, head.data(), head.size());
        std::error_code ec;
        const auto fileBytes = std::filesystem::file_size(fileName, ec);
        need((ec ? 0 : static_cast<int64_t>(fileBytes)) +
             DeclaredPixelBytes(std::span<const uint8_t>(head).subspan(kFileHeader)));
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    try {
        return ReadBmpMemory(bytes);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(std::string(e.what()) + " (" + fileName + ")");
    }
}

}  // namespace zorvik
