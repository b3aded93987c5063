// SPDX-License-Identifier: MIT
#pragma once
// How a caller wants a picture read: whole, or only as it will be drawn (see RowSampler.h); shown
// as its file asks (upright, in sRGB, transparency over a background); and what the read is about
// to hold told to the caller's memory budget. The picture and its full size come back in the
// read's result (reading/PictureRead.h).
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
    // Given the picture's full width and height (upright), the size it will be drawn at (0 or
    // less: not drawn at all). Not set: the whole picture is asked for.
    std::function<std::pair<int, int>(int width, int height)> drawSize;
    // Average the areas instead of taking the nearest pixel.
    bool smooth = false;
    // Called with more bytes the read is about to hold (file data, decoder buffers, pixels)
    // before it allocates them; may block until the budget has room.
    std::function<void(int64_t bytes)> hold;
    TPictureLook look;

    void Hold(int64_t bytes) const {
        if (hold && bytes > 0) hold(bytes);
    }
};

}  // namespace zorvik
