// SPDX-License-Identifier: MIT
#include "platform/RowSampler.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Orientation.h"

namespace zorvik {

namespace {

// The source index (of count) that destination index d (of drawCount) takes by the nearest
// rule. Mirrored: the rule applied to the picture mirrored along this axis, mapped back.
int NearestSource(int d, int count, int drawCount, bool mirrored) {
    if (!mirrored) return static_cast<int>(int64_t{d} * count / drawCount);
    return count - 1 - static_cast<int>(int64_t{drawCount - 1 - d} * count / drawCount);
}

// Smooth sampling works in units of 1 / (width * drawWidth) of the picture's width: a source
// pixel x spans [x * drawWidth, (x + 1) * drawWidth), a destination pixel d spans
// [d * width, (d + 1) * width), and each source pixel counts with the length of the part of it
// that the destination pixel covers. The same holds down the rows. Whole integers throughout, so
// the averages do not depend on the order of the sums, and a picture mirrored along an axis has
// exactly the mirrored areas.
int64_t Overlap(int64_t from, int64_t to, int64_t areaFrom, int64_t areaTo) {
    return std::max<int64_t>(0, std::min(to, areaTo) - std::max(from, areaFrom));
}

}  // namespace

TRowSampler::TRowSampler(const Bitmap& format, int width, int height, int drawWidth, int drawHeight,
                         bool smooth, int orientation)
    : width_(width),
      height_(height),
      // Orientations 5..8 store the picture with width and height swapped.
      drawWidth_(std::max(orientation >= 5 && orientation <= 8 ? drawHeight : drawWidth, 0)),
      drawHeight_(std::max(orientation >= 5 && orientation <= 8 ? drawWidth : drawHeight, 0)),
      smooth_(smooth && !(format.Transparent() && format.TransparentColor() != clNone)),
      orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1),
      sourceBits_(format.BitCount()),
      palette_(format.Palette()) {
    // Which stored axes run against the upright picture's (see Upright): the nearest rule is
    // applied from the upright picture's side along them. Smooth areas are the same either way.
    mirrorColumns_ =
        orientation_ == 2 || orientation_ == 3 || orientation_ == 7 || orientation_ == 8;
    mirrorRows_ = orientation_ == 3 || orientation_ == 4 || orientation_ == 6 || orientation_ == 7;
    if (drawWidth_ == 0 || drawHeight_ == 0 || width_ <= 0 || height_ <= 0) {
        drawWidth_ = drawHeight_ = 0;
        nextDestRow_ = 0;
        return;
    }
    if (smooth_) {
        result_ = Bitmap(drawWidth_, drawHeight_, 24);
        areas_.resize(static_cast<size_t>(drawWidth_));
        for (int dx = 0; dx < drawWidth_; ++dx) {
            ColumnArea& a = areas_[static_cast<size_t>(dx)];
            const int64_t from = int64_t{dx} * width_;
            const int64_t to = from + width_;
            a.first = static_cast<int>(from / drawWidth_);
            a.last =
                static_cast<int>(std::min<int64_t>((to + drawWidth_ - 1) / drawWidth_, width_) - 1);
            a.firstWeight = static_cast<uint32_t>(Overlap(
                int64_t{a.first} * drawWidth_, int64_t{a.first + 1} * drawWidth_, from, to));
            a.lastWeight = static_cast<uint32_t>(
                Overlap(int64_t{a.last} * drawWidth_, int64_t{a.last + 1} * drawWidth_, from, to));
        }
        // Indexes beyond the palette read as black.
        for (size_t i = 0; i < palette_.size() && i < paletteColors_.size(); ++i)
            paletteColors_[i] = {palette_[i].blue, palette_[i].green, palette_[i].red};
        rowSums_.assign(static_cast<size_t>(drawWidth_) * 3, 0);
        sums_.assign(static_cast<size_t>(drawWidth_) * 3, 0);
        return;
    }
    result_ = Bitmap(drawWidth_, drawHeight_, sourceBits_);
    result_.SetPalette(format.Palette());
    result_.SetTransparent(format.Transparent());
    result_.SetTransparentColor(format.TransparentColor());
    columns_.resize(static_cast<size_t>(drawWidth_));
    for (int dx = 0; dx < drawWidth_; ++dx)
        columns_[static_cast<size_t>(dx)] = NearestSource(dx, width_, drawWidth_, mirrorColumns_);
}

int TRowSampler::SourceRow(int dy) const {
    return NearestSource(dy, height_, drawHeight_, mirrorRows_);
}

int TRowSampler::NextRow() const {
    if (nextDestRow_ >= drawHeight_) return height_;
    // The areas of the destination rows meet: smooth sampling takes every row.
    if (smooth_) return rowsFed_;
    return SourceRow(nextDestRow_);
}

Bitmap TRowSampler::Take() {
    if (orientation_ == 1) return std::move(result_);
    return Upright(result_, orientation_);
}

void TRowSampler::Put(int y, const uint8_t* row) {
    if (smooth_) {
        PutSmooth(y, row);
    } else {
        PutNearest(y, row);
    }
}

void TRowSampler::PutNearest(int y, const uint8_t* row) {
    // This row serves every destination row that maps onto it (several when enlarging).
    const int bits = sourceBits_;
    uint8_t* first = result_.ScanLine(nextDestRow_);
    if (bits >= 24) {
        const size_t bpp = static_cast<size_t>(bits / 8);
        uint8_t* d = first;
        for (int dx = 0; dx < drawWidth_; ++dx, d += bpp)
            std::memcpy(d, row + static_cast<size_t>(columns_[static_cast<size_t>(dx)]) * bpp, bpp);
    } else {
        for (int dx = 0; dx < drawWidth_; ++dx)
            SetPackedIndex(first, dx, bits,
                           PackedIndex(row, columns_[static_cast<size_t>(dx)], bits));
    }
    ++nextDestRow_;
    while (nextDestRow_ < drawHeight_ && SourceRow(nextDestRow_) == y) {
        std::memcpy(result_.ScanLine(nextDestRow_), first, result_.Stride());
        ++nextDestRow_;
    }
}

template <size_t Bpp, typename ColorOf>
void TRowSampler::SumColumns(const uint8_t* row, ColorOf colorOf) {
    const uint64_t inner = static_cast<uint64_t>(drawWidth_);
    for (int dx = 0; dx < drawWidth_; ++dx) {
        const ColumnArea& a = areas_[static_cast<size_t>(dx)];
        // The pixels between the first and the last count whole: summed in one tight loop (in
        // 32 bits: at most 255 times a row's width).
        uint32_t blue = 0, green = 0, red = 0;
        if constexpr (Bpp > 0) {
            const uint8_t* p = row + static_cast<size_t>(a.first + 1) * Bpp;
            const uint8_t* end = row + static_cast<size_t>(std::max(a.last, a.first + 1)) * Bpp;
            for (; p < end; p += Bpp) {
                blue += p[0];
                green += p[1];
                red += p[2];
            }
        } else {
            for (int x = a.first + 1; x < a.last; ++x) {
                const uint8_t* p = colorOf(x);
                blue += p[0];
                green += p[1];
                red += p[2];
            }
        }
        const uint8_t* first = colorOf(a.first);
        const uint8_t* last = colorOf(a.last);
        const uint64_t lastWeight = a.last != a.first ? a.lastWeight : 0;
        uint64_t* out = &rowSums_[static_cast<size_t>(dx) * 3];
        out[0] = blue * inner + first[0] * uint64_t{a.firstWeight} + last[0] * lastWeight;
        out[1] = green * inner + first[1] * uint64_t{a.firstWeight} + last[1] * lastWeight;
        out[2] = red * inner + first[2] * uint64_t{a.firstWeight} + last[2] * lastWeight;
    }
}

void TRowSampler::PutSmooth(int y, const uint8_t* row) {
    // The row's part of every destination column: its pixels weighed by how much of each the
    // column covers (whole pixels inside, parts at the edges).
    switch (sourceBits_) {
        case 24:
            SumColumns<3>(row, [row](int x) { return row + static_cast<size_t>(x) * 3; });
            break;
        case 32:
            SumColumns<4>(row, [row](int x) { return row + static_cast<size_t>(x) * 4; });
            break;
        default:
            SumColumns<0>(row, [this, row](int x) {
                return paletteColors_[static_cast<size_t>(PackedIndex(row, x, sourceBits_))].data();
            });
            break;
    }
    // Into the destination rows the source row meets, each by the length it covers; a row whose
    // area ends here is complete.
    const int64_t rowFrom = int64_t{y} * drawHeight_;
    const int64_t rowTo = rowFrom + drawHeight_;
    const uint64_t total = uint64_t{static_cast<uint32_t>(width_)} * static_cast<uint32_t>(height_);
    while (nextDestRow_ < drawHeight_) {
        const int64_t destFrom = int64_t{nextDestRow_} * height_;
        const int64_t destTo = destFrom + height_;
        const auto weight = static_cast<uint64_t>(Overlap(rowFrom, rowTo, destFrom, destTo));
        if (weight > 0) {
            for (size_t i = 0; i < sums_.size(); ++i) sums_[i] += weight * rowSums_[i];
        }
        if (destTo > rowTo) break;  // its area goes on into the next source row
        uint8_t* d = result_.ScanLine(nextDestRow_);
        for (size_t i = 0; i < sums_.size(); ++i) {
            d[i] = static_cast<uint8_t>((sums_[i] + total / 2) / total);
            sums_[i] = 0;
        }
        ++nextDestRow_;
    }
    ++rowsFed_;
}

Bitmap SamplePicture(const Bitmap& source, int drawWidth, int drawHeight, bool smooth,
                     int orientation) {
    TRowSampler sampler(source, source.Width(), source.Height(), drawWidth, drawHeight, smooth,
                        orientation);
    for (int y = sampler.NextRow(); y < source.Height(); y = sampler.NextRow())
        sampler.Put(y, source.ScanLine(y));
    return sampler.Take();
}

}  // namespace zorvik
