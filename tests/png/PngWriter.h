// SPDX-License-Identifier: MIT
#pragma once
// Builds PNG files for the tests: pictures from samples, any filter per row, Adam7, and chunks
// written one by one so that broken files (bad CRCs, odd order, cut data) are easy to make.
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::test {

// A picture as samples: channels() values per pixel, row by row; each value fits the depth.
struct PngPicture {
    int width = 0;
    int height = 0;
    int depth = 8;
    int colorType = 2;  // 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGB + alpha
    std::vector<uint16_t> samples;

    int Channels() const;
    uint16_t Sample(int x, int y, int c) const;
};

// Samples from a formula of (x, y, channel), cut to the depth.
PngPicture MakePicture(int width, int height, int depth, int colorType, unsigned seed = 1);

// The filtered scanlines of every pass. filters[i] is the filter type of the i-th row written
// (cycled); an empty list means type 0 throughout.
std::vector<uint8_t> FilteredData(const PngPicture& picture, bool interlace,
                                  const std::vector<uint8_t>& filters = {});

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int level = 6);

std::vector<uint8_t> BE32(uint32_t v);

class PngFile {
public:
    PngFile& Signature();
    PngFile& Chunk(const std::string& type, const std::vector<uint8_t>& data, bool badCrc = false);
    PngFile& IHDR(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0,
                  int compression = 0, int filter = 0);
    PngFile& PLTE(const std::vector<uint8_t>& rgb);
    // The compressed data as IDAT chunks of at most pieceSize bytes each.
    PngFile& IDAT(const std::vector<uint8_t>& compressed, size_t pieceSize = 0);
    PngFile& IEND();
    PngFile& Raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct PngOptions {
    bool interlace = false;
    std::vector<uint8_t> filters;
    std::vector<uint8_t> palette;  // PLTE rgb triples, written when not empty
    std::vector<uint8_t> trns;     // tRNS data, written when not empty
    size_t idatPiece = 0;          // split IDAT into pieces of this size
};

// A whole, well-formed file for the picture.
std::vector<uint8_t> EncodePng(const PngPicture& picture, const PngOptions& options = {});

}  // namespace zorvik::test
