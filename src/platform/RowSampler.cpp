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

// The source indexes [first, second) (of count) whose average destination index d (of drawCount)
// takes: the area d * count / drawCount up to the next area's start, at least one pixel wide.
// Mirrored: the area of the picture mirrored along this axis, mapped back, so that the areas
// are those of the upright picture whichever way it is stored.
std::pair<int, int> SourceArea(int d, int count, int drawCount, bool mirrored) {
    const int u = mirrored ? drawCount - 1 - d : d;
    const auto start = static_cast<int>(int64_t{u} * count / drawCount);
    const int end = std::max(static_cast<int>(int64_t{u + 1} * count / drawCount), start + 1);
    if (!mirrored) return {start, end};
    return {count - end, count - start};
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
    // Which stored axes run against the upright picture's (see Upright): the nearest rule and
    // the averaging areas are applied from the upright picture's side along them.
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
        columnStart_.resize(static_cast<size_t>(drawWidth_));
        columnEnd_.resize(static_cast<size_t>(drawWidth_));
        for (int dx = 0; dx < drawWidth_; ++dx) {
            const auto [first, end] = SourceArea(dx, width_, drawWidth_, mirrorColumns_);
            columnStart_[static_cast<size_t>(dx)] = first;
            columnEnd_[static_cast<size_t>(dx)] = end;
        }
        sums_.assign(static_cast<size_t>(drawWidth_) * 4, 0);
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

int TRowSampler::RowStart(int dy) const {
    return SourceArea(dy, height_, drawHeight_, mirrorRows_).first;
}

int TRowSampler::RowEnd(int dy) const {
    return SourceArea(dy, height_, drawHeight_, mirrorRows_).second;
}

int TRowSampler::NextRow() const {
    if (nextDestRow_ >= drawHeight_) return height_;
    if (smooth_) {
        // Every row of the area is wanted, from the first row of the current destination row on;
        // areas of consecutive destination rows meet, so this runs through them all.
        return RowStart(nextDestRow_) + pendingRows_;
    }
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

void TRowSampler::PutSmooth(int y, const uint8_t* row) {
    // Add the row's pixels to the sums of their destination columns.
    const bool direct = sourceBits_ >= 24;
    const size_t bpp = direct ? static_cast<size_t>(sourceBits_ / 8) : 0;
    for (int dx = 0; dx < drawWidth_; ++dx) {
        uint64_t* s = &sums_[static_cast<size_t>(dx) * 4];
        const int x0 = columnStart_[static_cast<size_t>(dx)];
        const int x1 = columnEnd_[static_cast<size_t>(dx)];
        uint64_t blue = 0, green = 0, red = 0;
        if (direct) {
            const uint8_t* p = row + static_cast<size_t>(x0) * bpp;
            for (int x = x0; x < x1; ++x, p += bpp) {
                blue += p[0];
                green += p[1];
                red += p[2];
            }
        } else {
            for (int x = x0; x < x1; ++x) {
                const size_t i = static_cast<size_t>(PackedIndex(row, x, sourceBits_));
                if (i < palette_.size()) {
                    blue += palette_[i].blue;
                    green += palette_[i].green;
                    red += palette_[i].red;
                }
            }
        }
        s[0] += blue;
        s[1] += green;
        s[2] += red;
        s[3] += static_cast<uint64_t>(x1 - x0);
    }
    ++pendingRows_;
    if (y + 1 < RowEnd(nextDestRow_)) return;
    // The destination row is complete: store the averages, rounded.
    uint8_t* d = result_.ScanLine(nextDestRow_);
    for (int dx = 0; dx < drawWidth_; ++dx) {
        uint64_t* s = &sums_[static_cast<size_t>(dx) * 4];
        const uint64_t n = s[3];
        for (int c = 0; c < 3; ++c) d[3 * dx + c] = static_cast<uint8_t>((s[c] + n / 2) / n);
        s[0] = s[1] = s[2] = s[3] = 0;
    }
    pendingRows_ = 0;
    ++nextDestRow_;
    // Enlarging: later destination rows may start on the same source row; they repeat this one.
    while (nextDestRow_ < drawHeight_ && RowStart(nextDestRow_) <= y) {
        std::memcpy(result_.ScanLine(nextDestRow_), d, result_.Stride());
        ++nextDestRow_;
    }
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
