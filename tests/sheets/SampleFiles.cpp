// SPDX-License-Identifier: MIT
#include "SampleFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "sheets/JpegWriter.h"

namespace zorvik::samples {

namespace {

using Bytes = std::vector<uint8_t>;

// Makes deterministic test pictures from a size and a seed, and writes them as JPEG, PNG or BMP
// files. The makers fill 24-bit bitmaps through SetPixel, which stores blue, green, red; the PNG
// and BMP writers first bring other depths to 24 bits. Those two assemble the whole file in a byte
// vector, with big-endian numbers for PNG and little-endian for BMP, and hand it to WriteBytes.
// JPEG goes through SaveSheetJpeg instead. A failed write throws, so a test does not go on without
// its input.
void PutBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutLittle(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length counts the data alone, but the CRC covers type and data together, hence the joined
// buffer. Exactly four characters of type are read.
void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that the write does not clear, so this one
    // check covers both.
    if (!file) throw std::runtime_error("cannot write " + path);
}

// Needs a 24-bit bitmap and a position inside it; nothing is checked here.
void SetPixel(Bitmap& b, int x, int y, uint8_t r, uint8_t g, uint8_t bl) {
    uint8_t* p = b.ScanLine(y) + 3 * x;
    p[0] = bl;
    p[1] = g;
    p[2] = r;
}

}  // namespace

Bitmap MakePicture(int width, int height, int seed) {
    Bitmap b(width, height, 24);
    // The seed shifts the disc sideways by about an eighth of the width either way: for width 100
    // and seed 3, 111 % 26 - 12 = -5, so the centre is at 45.
    const int cx = width / 2 + (seed * 37) % (width / 4 + 1) - width / 8;
    const int cy = height / 2;
    // 64-bit, like dx and dy, so that the squares compared below do not overflow for large
    // pictures.
    const int64_t radius = std::min(width, height) / 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int64_t dx = x - cx, dy = y - cy;
            // Tested first, so the frame wins over the disc; a picture at most 8 pixels wide or
            // high is all frame.
            const bool border = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            if (border) {
                SetPixel(b, x, y, 30, 30, 30);
            } else if (dx * dx + dy * dy < radius * radius) {
                const TColor disc = DiscColor(seed);
                SetPixel(b, x, y, GetRValue(disc), GetGValue(disc), GetBValue(disc));
            } else {
                // Red rises from left to right and green from top to bottom, wrapping past 255.
                // Blue is constant for a seed and wraps too: seed 5 gives 273, stored as 17.
                SetPixel(b, x, y, static_cast<uint8_t>(x * 255 / width),
                         static_cast<uint8_t>((y * 255 / height + seed * 60) & 0xFF),
                         static_cast<uint8_t>(128 + seed * 29));
            }
        }
    }
    return b;
}

Bitmap MakeFineLines(int width, int height) {
    Bitmap b(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t v = 0;
            if (y < height / 3) {
                v = x % 2 == 0 ? 255 : 0;
            } else if (y < 2 * height / 3) {
                v = (x + y) % 2 == 0 ? 255 : 0;
            } else {
                const double dx = x - width / 2.0;
                const double dy = y - height;
                // The phase grows with the square of the distance from the bottom centre, so the
                // rings get finer outwards: at distance width / 2 one ring spans about 4 pixels.
                const double phase = (dx * dx + dy * dy) * 3.14159265 / (2.0 * width);
                v = static_cast<uint8_t>(127.5 + 127.5 * std::cos(phase));
            }
            // The top band is coloured: its bright stripes get blue 128 and its dark ones blue
            // 255. The other bands stay grey.
            SetPixel(b, x, y, v, v, static_cast<uint8_t>(y < height / 3 ? 255 - v / 2 : v));
        }
    }
    return b;
}

// Passing the same seed's colour to WritePng as transparent keys out the disc of MakePicture. The
// casts wrap: seed 6 gives red 266, stored as 10.
TColor DiscColor(int seed) {
    return RGBColor(static_cast<uint8_t>(200 + seed * 11), 220,
                    static_cast<uint8_t>(40 + seed * 53));
}

Bitmap MakeSolid(int width, int height, TColor color) {
    Bitmap b(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SetPixel(b, x, y, GetRValue(color), GetGValue(color), GetBValue(color));
        }
    }
    return b;
}

void WriteJpeg(const std::string& path, const Bitmap& picture, int quality) {
    if (!SaveSheetJpeg(picture, path, quality, false))
        throw std::runtime_error("cannot write " + path);
}

void WritePng(const std::string& path, const Bitmap& picture, TColor transparent) {
    const Bitmap rgb = picture.BitCount() == 24 ? picture : picture.To24();
    const int w = rgb.Width(), h = rgb.Height();
    Bytes raw;
    // Each row takes one filter byte plus three bytes per pixel; the product is formed in size_t
    // to avoid int overflow.
    raw.reserve(static_cast<size_t>(h) * (3 * static_cast<size_t>(w) + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        const uint8_t* row = rgb.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            raw.push_back(row[3 * x + 2]);
            raw.push_back(row[3 * x + 1]);
            raw.push_back(row[3 * x]);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("compress failed");
    }
    // compress has replaced the upper bound with the real size; without the cut, unused bytes
    // would end up in IDAT.
    packed.resize(packedSize);

    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBig32(ihdr, static_cast<uint32_t>(w));
    PutBig32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(),
                {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
    PngChunk(out, "IHDR", ihdr);
    if (transparent != clNone) {
        // An RGB image's tRNS holds three 16-bit samples, so each 8-bit value follows a zero high
        // byte. The chunk must come before IDAT.
        PngChunk(out, "tRNS",
                 {0, GetRValue(transparent), 0, GetGValue(transparent), 0, GetBValue(transparent)});
    }
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    WriteBytes(path, out);
}

void WriteBmp(const std::string& path, const Bitmap& picture) {
    const Bitmap rgb = picture.BitCount() == 24 ? picture : picture.To24();
    // BMP rows are padded to a multiple of 4 bytes: width 97 gives 291, rounded up to 292.
    const uint32_t stride = (3 * static_cast<uint32_t>(rgb.Width()) + 3) & ~3u;
    const uint32_t imageSize = stride * static_cast<uint32_t>(rgb.Height());
    Bytes out{'B', 'M'};
    PutLittle(out, 54 + imageSize, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 54, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<uint32_t>(rgb.Width()), 4);
    PutLittle(out, static_cast<uint32_t>(rgb.Height()), 4);  // positive: bottom-up rows
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    PutLittle(out, 0, 4);
    PutLittle(out, imageSize, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 0, 4);
    for (int y = rgb.Height() - 1; y >= 0; --y) {
        const uint8_t* row = rgb.ScanLine(y);
        out.insert(out.end(), row, row + 3 * rgb.Width());
        // The padding must match the stride used for imageSize, or the sizes in the header would
        // not fit the rows.
        out.insert(out.end(), stride - 3 * static_cast<uint32_t>(rgb.Width()), 0);
    }
    WriteBytes(path, out);
}

}  // namespace zorvik::samples
