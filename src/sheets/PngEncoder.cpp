// SPDX-License-Identifier: MIT
#include "sheets/PngEncoder.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zorvik {

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    PutBig32(out, static_cast<uint32_t>(crc));
}

// The file around raw, the rows each led by its filter byte (0).
std::vector<uint8_t> EncodeRawRows(int width, int height, const std::vector<uint8_t>& raw,
                                   bool srgbTag) {
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        throw std::runtime_error("the picture could not be compressed");
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header);
    if (srgbTag) {
        // The sRGB white point and primaries (x, y times 100000) and its overall gamma of 1/2.2,
        // as PNG files pair them with the sRGB chunk.
        std::vector<uint8_t> chromaticities;
        for (const uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
            PutBig32(chromaticities, v);
        PutChunk(out, "cHRM", chromaticities);
        std::vector<uint8_t> gamma;
        PutBig32(gamma, 45455);
        PutChunk(out, "gAMA", gamma);
        PutChunk(out, "sRGB", {0});  // perceptual intent
    }
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

// PNG sizes are 1..2^31-1; a chunk must stay below 2^31 bytes too, so cap the raw data.
bool RawSizeFits(int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    return width > 0 && height > 0 && (rowBytes + 1) * static_cast<size_t>(height) <= (1u << 30);
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb,
                               bool srgbTag) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (!RawSizeFits(width, height) || rgb.size() != rowBytes * static_cast<size_t>(height)) {
        throw std::runtime_error("the picture size cannot be written as PNG");
    }
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type None
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return EncodeRawRows(width, height, raw, srgbTag);
}

bool EncodeSheetPng(const Bitmap& sheet, std::vector<uint8_t>& encoded) {
    encoded.clear();
    try {
        if (sheet.BitCount() != 24) return EncodeSheetPng(sheet.To24(), encoded);
        const int width = sheet.Width();
        const int height = sheet.Height();
        if (!RawSizeFits(width, height)) return false;
        // The rows straight from the bitmap (blue, green, red) into the filtered stream: one
        // copy of the pixels besides the sheet's own, however large the sheet.
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(height));
        uint8_t* out = raw.data();
        for (int y = 0; y < height; ++y) {
            *out++ = 0;  // filter type None
            const uint8_t* bgr = sheet.ScanLine(y);
            for (int x = 0; x < width; ++x, bgr += 3, out += 3) {
                out[0] = bgr[2];
                out[1] = bgr[1];
                out[2] = bgr[0];
            }
        }
        encoded = EncodeRawRows(width, height, raw, true);
        return true;
    } catch (...) {
        encoded.clear();
        return false;
    }
}

}  // namespace zorvik
