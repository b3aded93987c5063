// SPDX-License-Identifier: MIT
#pragma once
// Rectangles and text sizes, shared by the drawing surface and the text engine.

namespace zorvik {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct TextSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TextSize&, const TextSize&) = default;
};

}  // namespace zorvik
