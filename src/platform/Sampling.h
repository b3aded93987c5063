#pragma once
// A request a reader may honour while it fills a bitmap: keep only what the picture will be drawn
// with (see RowSampler.h), and tell the caller's memory budget what the read is about to hold.
#include <cstdint>
#include <functional>
#include <utility>

namespace zorvik {

struct TSampling {
    // Given the picture's full width and height, the size it will be drawn at (0 or less: not
    // drawn at all).
    std::function<std::pair<int, int>(int width, int height)> drawSize;
    // Average the areas instead of taking the nearest pixel.
    bool smooth = false;
    // Called with more bytes the read is about to hold (file data, decoder buffers, pixels)
    // before it allocates them; may block until the budget has room.
    std::function<void(int64_t bytes)> hold;

    // Set by a reader that honoured the request: the bitmap then holds the picture as drawn, and
    // these are the full picture's width and height.
    bool sampled = false;
    int pictureWidth = 0;
    int pictureHeight = 0;

    void Hold(int64_t bytes) const {
        if (hold && bytes > 0) hold(bytes);
    }
};

}  // namespace zorvik
