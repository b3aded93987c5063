// SPDX-License-Identifier: MIT
#pragma once
// Drawing surface over a 24-bit bitmap. All rectangles have exclusive right and bottom edges;
// anything partly or wholly outside the bitmap, or of zero or negative size, is clipped.
#include <string_view>

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

namespace zorvik {

class Canvas {
public:
    // The target must be a 24-bit bitmap (throws EInvalidGraphic otherwise). It is not owned and
    // must outlive the canvas; it may be resized between calls.
    explicit Canvas(Bitmap& target);

    TColor brushColor = clWhite;
    TColor penColor = clBlack;
    Font font = DefaultLabelFont();

    void FillRect(const Rect& r);
    // A 1-pixel line of the brush colour along the inside of r.
    void FrameRect(const Rect& r);
    // Nearest-neighbour stretch: destination (dx, dy) of r takes source
    // (dx * sw / dw, dy * sh / dh). Pixels of the transparent colour are skipped. An empty
    // source draws nothing.
    void StretchDraw(const Rect& r, const Bitmap& source);
    // A 1-pixel line of the pen colour from (x1, y1) to (x2, y2), the end point excluded.
    void Line(int x1, int y1, int x2, int y2);

    TextSize TextExtent(std::string_view text);
    int TextWidth(std::string_view text) { return TextExtent(text).cx; }
    int TextHeight(std::string_view text) { return TextExtent(text).cy; }
    // Draws text in the font colour with its top-left at (x, y) over an opaque box of the brush
    // colour exactly as large as TextExtent(text).
    void TextOut(int x, int y, std::string_view text);

    Bitmap& Target() { return target_; }

private:
    Bitmap& target_;
};

}  // namespace zorvik
