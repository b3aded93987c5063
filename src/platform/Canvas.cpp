// SPDX-License-Identifier: MIT
#include "platform/Canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Errors.h"
#include "platform/TextRenderer.h"

namespace zorvik {

namespace {

__extension__ using Wide = __int128;

// The part of r that lies on a w x h bitmap; empty (right <= left or bottom <= top) when none.
Rect ClipRect(const Rect& r, int w, int h) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w),
                std::min(r.bottom, h)};
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The target may have been reshaped since the canvas was made; writing 3 bytes a pixel into
// another format would run past its rows.
void RequireTarget24(const Bitmap& target) {
    if (target.BitCount() != 24)
        throw EInvalidGraphic("Canvas: the drawing surface must be a 24-bit bitmap");
}

void FillClipped(Bitmap& target, const Rect& r, TColor color) {
    const Rect c = ClipRect(r, target.Width(), target.Height());
    if (IsEmpty(c)) return;
    const TColor rgb = ColorToRGB(color);
    const uint8_t bgr[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    const size_t bytes = static_cast<size_t>(c.Width()) * 3;
    uint8_t* first = target.ScanLine(c.top) + static_cast<size_t>(c.left) * 3;
    for (size_t i = 0; i < bytes; i += 3) std::memcpy(first + i, bgr, 3);
    for (int y = c.top + 1; y < c.bottom; ++y)
        std::memcpy(target.ScanLine(y) + static_cast<size_t>(c.left) * 3, first, bytes);
}

// What the stretch needs to know about the source's pixel format and transparency.
struct SourceReader {
    const Bitmap& source;
    int bits;
    bool transparent = false;
    // 24 / 32 bits: the transparent colour as blue, green, red.
    uint8_t key[3] = {0, 0, 0};
    // Palette bitmaps: each index as blue, green, red and whether it is transparent.
    std::array<std::array<uint8_t, 3>, 256> colors{};
    std::array<bool, 256> skip{};

    explicit SourceReader(const Bitmap& s) : source(s), bits(s.BitCount()) {
        const TColor tc = s.TransparentColor();
        const bool keyed = s.Transparent() && tc != clNone;
        if (bits <= 8) {
            const auto& palette = s.Palette();
            // Indexes beyond the palette read as black, as Bitmap::PixelColor does.
            for (size_t i = 0; i < palette.size() && i < colors.size(); ++i)
                colors[i] = {palette[i].blue, palette[i].green, palette[i].red};
            if (keyed) {
                for (int i = 0; i < 256; ++i) {
                    if (IsPaletteIndexColor(tc)) {
                        skip[i] = i == PaletteIndexOf(tc);
                    } else {
                        const TColor rgb = ColorToRGB(tc);
                        skip[i] = colors[i][0] == GetBValue(rgb) &&
                                  colors[i][1] == GetGValue(rgb) && colors[i][2] == GetRValue(rgb);
                    }
                    transparent = transparent || skip[i];
                }
            }
        } else if (keyed && !IsPaletteIndexColor(tc)) {
            // A palette-index colour names no pixel of a 24 or 32-bit bitmap.
            const TColor rgb = ColorToRGB(tc);
            key[0] = GetBValue(rgb);
            key[1] = GetGValue(rgb);
            key[2] = GetRValue(rgb);
            transparent = true;
        }
    }

    int Index(const uint8_t* row, int x) const { return PackedIndex(row, x, bits); }
};

}  // namespace

Canvas::Canvas(Bitmap& target) : target_(target) { RequireTarget24(target); }

void Canvas::FillRect(const Rect& r) {
    RequireTarget24(target_);
    FillClipped(target_, r, brushColor);
}

void Canvas::FrameRect(const Rect& r) {
    RequireTarget24(target_);
    if (IsEmpty(r)) return;
    FillClipped(target_, Rect{r.left, r.top, r.right, r.top + 1}, brushColor);
    FillClipped(target_, Rect{r.left, r.bottom - 1, r.right, r.bottom}, brushColor);
    FillClipped(target_, Rect{r.left, r.top, r.left + 1, r.bottom}, brushColor);
    FillClipped(target_, Rect{r.right - 1, r.top, r.right, r.bottom}, brushColor);
}

void Canvas::StretchDraw(const Rect& r, const Bitmap& source) {
    RequireTarget24(target_);
    if (source.Empty() || IsEmpty(r) || target_.Empty()) return;
    const int64_t dw = int64_t{r.right} - r.left;
    const int64_t dh = int64_t{r.bottom} - r.top;
    const int64_t sw = source.Width();
    const int64_t sh = source.Height();
    const Rect c = ClipRect(r, target_.Width(), target_.Height());
    if (IsEmpty(c)) return;

    // Source column of every visible destination column, in bytes for 24 and 32 bits.
    const int bits = source.BitCount();
    const int64_t bytesPerPixel = bits >= 24 ? bits / 8 : 1;
    std::vector<size_t> columns(static_cast<size_t>(c.Width()));
    for (int x = c.left; x < c.right; ++x) {
        const int64_t sx = (int64_t{x} - r.left) * sw / dw;
        columns[static_cast<size_t>(x - c.left)] =
            static_cast<size_t>(bits >= 24 ? sx * bytesPerPixel : sx);
    }

    const SourceReader reader(source);
    const size_t rowBytes = static_cast<size_t>(c.Width()) * 3;
    int64_t previousSy = -1;
    const uint8_t* previousRow = nullptr;
    for (int y = c.top; y < c.bottom; ++y) {
        const int64_t sy = (int64_t{y} - r.top) * sh / dh;
        uint8_t* d = target_.ScanLine(y) + static_cast<size_t>(c.left) * 3;
        // Without transparency a repeated source row gives the same destination row.
        if (!reader.transparent && sy == previousSy) {
            std::memcpy(d, previousRow, rowBytes);
            continue;
        }
        const uint8_t* s = source.ScanLine(static_cast<int>(sy));
        if (bits >= 24) {
            for (size_t i = 0; i < columns.size(); ++i, d += 3) {
                const uint8_t* p = s + columns[i];
                if (reader.transparent && p[0] == reader.key[0] && p[1] == reader.key[1] &&
                    p[2] == reader.key[2])
                    continue;
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
            }
        } else {
            for (size_t i = 0; i < columns.size(); ++i, d += 3) {
                const int index = reader.Index(s, static_cast<int>(columns[i]));
                if (reader.skip[static_cast<size_t>(index)]) continue;
                const auto& color = reader.colors[static_cast<size_t>(index)];
                d[0] = color[0];
                d[1] = color[1];
                d[2] = color[2];
            }
        }
        previousSy = sy;
        previousRow = target_.ScanLine(y) + static_cast<size_t>(c.left) * 3;
    }
}

void Canvas::Line(int x1, int y1, int x2, int y2) {
    RequireTarget24(target_);
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    if (steps == 0 || target_.Empty()) return;
    const TColor rgb = ColorToRGB(penColor);
    const uint8_t bgr[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    const int64_t w = target_.Width();
    const int64_t h = target_.Height();
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Step i lies at major coordinate start + i * sign; only steps whose major coordinate is on
    // the bitmap can draw, so far-off lines cost nothing.
    const int64_t majorStart = xMajor ? x1 : y1;
    const int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t majorLimit = xMajor ? w : h;
    int64_t first = 0;
    int64_t last = steps - 1;
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorLimit - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorLimit - 1));
        last = std::min(last, majorStart);
    }
    const int64_t minorStart = xMajor ? y1 : x1;
    const int64_t minorDelta = xMajor ? dy : dx;
    for (int64_t i = first; i <= last; ++i) {
        // Minor coordinate rounded to the nearest pixel, halves away from the start.
        // Products reach 2^65 for lines across the whole int range, hence 128 bits.
        const Wide num = Wide{2} * i * std::llabs(minorDelta) + steps;
        const auto offset = static_cast<int64_t>(num / (Wide{2} * steps));
        const int64_t minor = minorStart + (minorDelta < 0 ? -offset : offset);
        const int64_t major = majorStart + i * majorSign;
        const int64_t px = xMajor ? major : minor;
        const int64_t py = xMajor ? minor : major;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        std::memcpy(target_.ScanLine(static_cast<int>(py)) + px * 3, bgr, 3);
    }
}

TextSize Canvas::TextExtent(std::string_view text) { return MeasureText(font, text); }

void Canvas::TextOut(int x, int y, std::string_view text) {
    RequireTarget24(target_);
    const TextSize size = MeasureText(font, text);
    constexpr int64_t kMaxInt = std::numeric_limits<int>::max();
    const Rect box{x, y, static_cast<int>(std::min(int64_t{x} + size.cx, kMaxInt)),
                   static_cast<int>(std::min(int64_t{y} + size.cy, kMaxInt))};
    FillClipped(target_, box, brushColor);
    DrawText(target_, x, y, font, ColorToRGB(font.color), text);
}

}  // namespace zorvik
