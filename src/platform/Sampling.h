// SPDX-License-Identifier: MIT
#pragma once
// A request a reader may honour while it fills a bitmap: keep only what the picture will be drawn
// with (see RowSampler.h), tell the caller's memory budget what the read is about to hold, and
// show the picture as its file asks (upright, in sRGB, transparency over a background).
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/Color.h"

namespace zorvik {

// How a picture is shown beyond its stored pixels. Every step is off by default, which gives the
// pictures exactly as stored.
struct TPictureLook {
    bool autoOrient = false;      // turned upright by its Exif orientation
    bool colorManage = false;     // converted to sRGB from its embedded ICC profile
    bool blendAlpha = false;      // an alpha channel composited over background
    TColor background = clWhite;  // plain RGB
};

struct TSampling {
    // Given the picture's full width and height, the size it will be drawn at (0 or less: not
    // drawn at all).
    std::function<std::pair<int, int>(int width, int height)> drawSize;
    // Average the areas instead of taking the nearest pixel.
    bool smooth = false;
    // Called with more bytes the read is about to hold (file data, decoder buffers, pixels)
    // before it allocates them; may block until the budget has room.
    std::function<void(int64_t bytes)> hold;
    TPictureLook look;
    // The stored orientation (1..8) a sampling reader turns the picture upright from; set by the
    // caller that read it from the file. drawSize is then asked with the upright size.
    int orientation = 1;

    // Set by a reader that honoured the request: the bitmap then holds the picture as drawn, and
    // these are the full, upright picture's width and height.
    bool sampled = false;
    int pictureWidth = 0;
    int pictureHeight = 0;

    void Hold(int64_t bytes) const {
        if (hold && bytes > 0) hold(bytes);
    }
};

}  // namespace zorvik
