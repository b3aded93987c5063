// SPDX-License-Identifier: MIT
#pragma once
// Keeping only what a picture is drawn with. A picture of width x height drawn into a
// drawWidth x drawHeight rectangle by the nearest rule takes, at destination (dx, dy), the source
// pixel (dx * width / drawWidth, dy * height / drawHeight). The sampler is fed the source rows one
// by one, top to bottom (a reader may skip the rows it does not want), and builds the picture as
// drawn: stretching it into the same rectangle then gives exactly the pixels the whole picture
// gives. Smooth: each destination pixel is the average of the picture over exactly its area
// instead (a box filter: the source pixels at the area's edges count with the part of them it
// covers).
// A picture stored in another orientation (Exif 2..8) is drawn as its upright picture would be:
// the sampler maps the upright picture's nearest pixels back to the stored rows and columns (the
// averaging areas are symmetric), so sampling and turning upright gives exactly what turning
// upright and sampling gives.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace zorvik {

// What a source row looks like: its bit count (1, 4, 8 with palette, 24 or 32), palette and
// transparency, taken from a bitmap of that format.
class TRowSampler {
public:
    // format gives bit count, palette and transparency (its size does not matter). The result
    // keeps the source's format in nearest mode; smooth makes a 24-bit picture (and falls back
    // to nearest for pictures with a transparent colour, whose pixels cannot be averaged).
    // width x height is the stored picture; drawWidth x drawHeight the upright picture as drawn.
    TRowSampler(const Bitmap& format, int width, int height, int drawWidth, int drawHeight,
                bool smooth, int orientation = 1);

    // The next source row to feed, ascending; height when no more is wanted.
    int NextRow() const;
    // Feeds source row y (== NextRow()); row holds the pixels in the format's layout.
    void Put(int y, const uint8_t* row);
    // The upright picture as drawn: drawWidth x drawHeight (empty when either is 0 or less).
    Bitmap Take();
    bool Smooth() const { return smooth_; }

private:
    void PutNearest(int y, const uint8_t* row);
    void PutSmooth(int y, const uint8_t* row);
    // smooth: the row's weighed sums per destination column into rowSums_; Bpp bytes a pixel
    // (0: palette indexes), colorOf(x) the blue, green, red of pixel x.
    template <size_t Bpp, typename ColorOf>
    void SumColumns(const uint8_t* row, ColorOf colorOf);

    // The stored row that destination row dy (of the stored-orientation result) takes.
    int SourceRow(int dy) const;

    int width_, height_, drawWidth_, drawHeight_;  // the draw size in the stored orientation
    bool smooth_;
    int orientation_;
    bool mirrorColumns_ = false, mirrorRows_ = false;
    int sourceBits_;
    std::vector<RGBQuad> palette_;
    Bitmap result_;
    int nextDestRow_ = 0;       // the first destination row not yet complete
    std::vector<int> columns_;  // nearest: source column of each destination column
    // smooth: the source columns first..last a destination column covers; the first and the last
    // count with the part covered, those between with drawWidth_ (see RowSampler.cpp).
    struct ColumnArea {
        int first = 0;
        int last = 0;
        uint32_t firstWeight = 0;
        uint32_t lastWeight = 0;
    };
    std::vector<ColumnArea> areas_;
    std::array<std::array<uint8_t, 3>, 256> paletteColors_{};  // blue, green, red of each index
    std::vector<uint64_t> rowSums_;  // the current source row's blue, green, red per column
    std::vector<uint64_t> sums_;     // the current destination row's weighed sums per column
    int rowsFed_ = 0;                // smooth: source rows put so far
};

// The whole picture reduced in one go (feeds every wanted row of source), turned upright from
// orientation.
Bitmap SamplePicture(const Bitmap& source, int drawWidth, int drawHeight, bool smooth,
                     int orientation = 1);

}  // namespace zorvik
