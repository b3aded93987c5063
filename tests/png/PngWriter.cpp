// SPDX-License-Identifier: MIT
#include "png/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace zorvik::test {

// Turns samples into PNG bytes in steps that tests can use together or one at a time. EncodePng
// runs the whole path: FilteredData packs and filters the rows, pass by pass when interlaced,
// Compress wraps them in a zlib stream, and PngFile frames the result as chunks. PngFile only
// appends to a byte buffer and checks neither values nor order, so the caller decides whether the
// file is well formed. Its methods return the object so that calls can be chained in file order.
int PngPicture::Channels() const {
    switch (colorType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

// Channels are interleaved: in an RGB picture of width 4, sample (1, 2, 2) is at (2 * 4 + 1) * 3 +
// 2 = 29. There is no bounds check, so the vector must hold width * height * channels values.
uint16_t PngPicture::Sample(int x, int y, int c) const {
    return samples[(static_cast<size_t>(y) * width + x) * Channels() + c];
}

// The result depends only on the arguments, so a failing picture can be rebuilt exactly. With a
// zero width the vector is empty and the loop, which divides by width, never runs.
PngPicture MakePicture(int width, int height, int depth, int colorType, unsigned seed) {
    PngPicture p{width, height, depth, colorType, {}};
    const uint32_t mask = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    p.samples.resize(static_cast<size_t>(width) * height * p.Channels());
    uint32_t state = seed * 2654435761u + 12345;
    for (size_t i = 0; i < p.samples.size(); ++i) {
        // Mix smooth gradients with noise so that every filter has work to do.
        state = state * 1664525u + 1013904223u;
        const size_t pixel = i / p.Channels();
        const uint32_t x = pixel % width, y = pixel / width;
        // Every third sample is noise, taken above the low 8 bits of the state because those
        // repeat quickly in such a generator. Multiplying by 257 carries the gradient into the
        // high byte too: 48 becomes 0x3030, so 16-bit samples vary in both bytes.
        const uint32_t v =
            (i % 3 == 0) ? (state >> 8) : (x * 37 + y * 11 + (i % p.Channels()) * 90) * 257;
        p.samples[i] = static_cast<uint16_t>(v & mask);
    }
    return p;
}

namespace {

struct Pass {
    int xs, xstep, ys, ystep;
};
// Each pixel belongs to exactly one pass. Pixel (6, 4) is in the fourth, (5, 2) in the sixth, and
// odd rows are entirely in the seventh.
constexpr Pass kAdam7[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                            {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

std::vector<uint8_t> PackRow(const PngPicture& p, int y, int xs, int xstep) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (int x = xs; x < p.width; x += xstep) {
        for (int c = 0; c < p.Channels(); ++c) {
            const uint16_t v = p.Sample(x, y, c);
            if (p.depth == 16) {
                out.push_back(static_cast<uint8_t>(v >> 8));
                out.push_back(static_cast<uint8_t>(v));
            } else if (p.depth == 8) {
                out.push_back(static_cast<uint8_t>(v));
            } else {
                // Earlier samples end up in the higher bits: 0, 1, 2, 3 at depth 2 give 0x1B. A
                // sample wider than the depth would spill into its neighbours.
                acc = (acc << p.depth) | v;
                bits += p.depth;
                // The count hits 8 exactly because the depths 1, 2 and 4 divide it.
                if (bits == 8) {
                    out.push_back(static_cast<uint8_t>(acc));
                    acc = 0;
                    bits = 0;
                }
            }
        }
    }
    // Moves a partial last byte to the high end and leaves zero padding: the 1-bit samples 1, 0,
    // 1, 1, 0 become 0xB0.
    if (bits > 0) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    return out;
}

// The order of the tests settles ties: left, then above, then upper-left. For a = 50, b = 80, c =
// 60 the estimate is 70 with distances 20, 10 and 10, so b is returned. The estimate can range
// from -255 to 510 and needs int.
uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// Predictions use the unfiltered bytes of row and prior, since those are what a decoder has
// rebuilt at that point. A non-empty prior must be as long as row.
void AppendFiltered(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& row,
                    const std::vector<uint8_t>& prior, int bpp) {
    out.push_back(type);
    for (size_t i = 0; i < row.size(); ++i) {
        const int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        const int b = prior.empty() ? 0 : prior[i];
        const int c = (i >= static_cast<size_t>(bpp) && !prior.empty()) ? prior[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = PaethPredictor(a, b, c);
                break;
            // An unknown type is still written as the filter byte, with the row data unchanged.
            default:
                break;
        }
        // The difference wraps modulo 256: 10 - 250 is stored as 16, and adding 250 again gives
        // 266, which is 10 in a byte.
        out.push_back(static_cast<uint8_t>(row[i] - predicted));
    }
}

uint32_t Crc(const std::string& type, const std::vector<uint8_t>& data) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    // An empty vector may hand out a null pointer, for which zlib returns its initial value 0 and
    // the checksum of the type would be lost.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    return static_cast<uint32_t>(crc);
}

}  // namespace

std::vector<uint8_t> FilteredData(const PngPicture& p, bool interlace,
                                  const std::vector<uint8_t>& filters) {
    std::vector<uint8_t> out;
    // Pixels smaller than a byte use a distance of 1: 1-bit gray gives 0 before the maximum is
    // taken, 16-bit RGB gives 6.
    const int bpp = std::max(1, p.depth * p.Channels() / 8);
    size_t rowIndex = 0;
    const int passes = interlace ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const Pass g = interlace ? kAdam7[pass] : Pass{0, 1, 0, 1};
        // Without this a narrow picture would get rows consisting of a lone filter byte in passes
        // that start right of its edge.
        if (g.xs >= p.width || g.ys >= p.height) continue;  // an empty pass has no rows
        // Starts empty in each pass, because the first row of a pass must not be predicted from
        // the pass before.
        std::vector<uint8_t> prior;
        for (int y = g.ys; y < p.height; y += g.ystep) {
            const std::vector<uint8_t> row = PackRow(p, y, g.xs, g.xstep);
            const uint8_t type = filters.empty() ? 0 : filters[rowIndex % filters.size()];
            AppendFiltered(out, type, row, prior, bpp);
            prior = row;
            ++rowIndex;
        }
    }
    return out;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    // compress2 has replaced the upper bound in size by the length really written.
    out.resize(size);
    return out;
}

std::vector<uint8_t> BE32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

PngFile& PngFile::Signature() { return Raw({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}); }

// The length field counts the data alone, while the CRC covers type and data. The type needs at
// least four characters. XOR with a non-zero constant guarantees a wrong CRC when one is asked
// for.
PngFile& PngFile::Chunk(const std::string& type, const std::vector<uint8_t>& data, bool badCrc) {
    Raw(BE32(static_cast<uint32_t>(data.size())));
    bytes_.insert(bytes_.end(), type.begin(), type.begin() + 4);
    Raw(data);
    return Raw(BE32(Crc(type, data) ^ (badCrc ? 0xDEADBEEFu : 0u)));
}

// The 13 bytes follow the file's field order, with interlace last, which differs from the
// parameter order.
PngFile& PngFile::IHDR(uint32_t width, uint32_t height, int depth, int colorType, int interlace,
                       int compression, int filter) {
    std::vector<uint8_t> d = BE32(width);
    const std::vector<uint8_t> h = BE32(height);
    d.insert(d.end(), h.begin(), h.end());
    d.push_back(static_cast<uint8_t>(depth));
    d.push_back(static_cast<uint8_t>(colorType));
    d.push_back(static_cast<uint8_t>(compression));
    d.push_back(static_cast<uint8_t>(filter));
    d.push_back(static_cast<uint8_t>(interlace));
    return Chunk("IHDR", d);
}

PngFile& PngFile::PLTE(const std::vector<uint8_t>& rgb) { return Chunk("PLTE", rgb); }

PngFile& PngFile::IDAT(const std::vector<uint8_t>& compressed, size_t pieceSize) {
    if (pieceSize == 0) pieceSize = compressed.size() == 0 ? 1 : compressed.size();
    if (compressed.empty()) return Chunk("IDAT", {});
    for (size_t at = 0; at < compressed.size(); at += pieceSize) {
        // The last piece may be shorter: 10 bytes in pieces of 4 become chunks of 4, 4 and 2.
        const size_t end = std::min(compressed.size(), at + pieceSize);
        Chunk("IDAT", std::vector<uint8_t>(compressed.begin() + static_cast<long>(at),
                                           compressed.begin() + static_cast<long>(end)));
    }
    return *this;
}

PngFile& PngFile::IEND() { return Chunk("IEND", {}); }

PngFile& PngFile::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> EncodePng(const PngPicture& p, const PngOptions& o) {
    PngFile f;
    f.Signature().IHDR(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), p.depth,
                       p.colorType, o.interlace ? 1 : 0);
    // PNG wants PLTE before tRNS and both before IDAT, so the order of these calls matters.
    if (!o.palette.empty()) f.PLTE(o.palette);
    if (!o.trns.empty()) f.Chunk("tRNS", o.trns);
    f.IDAT(Compress(FilteredData(p, o.interlace, o.filters)), o.idatPiece);
    f.IEND();
    return f.Bytes();
}

}  // namespace zorvik::test
