// SPDX-License-Identifier: MIT
#pragma once
// How a caller wants a picture read: whole, or only as it will be drawn (see RowSampler.h); shown
// as its file asks (upright, in sRGB, transparency over a background); and what the read is about
// to hold told to the caller's memory budget. The picture and its full size come back in the
// read's result (reading/PictureRead.h).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/Color.h"
#include "platform/Errors.h"

namespace zorvik {

// How a picture is shown beyond its stored pixels. Every step is off by default, which gives the
// pictures exactly as stored.
struct TPictureLook {
    bool autoOrient = false;      // turned upright by its Exif orientation
    bool colorManage = false;     // converted to sRGB from its embedded ICC profile
    bool blendAlpha = false;      // an alpha channel composited over background
    TColor background = clWhite;  // plain RGB
};

// The most memory one picture's read may need by default (the picture and its decoder's buffers):
// a small file can declare a picture of any size, and its read fails with a reason instead.
inline constexpr int64_t kDefaultMaxPictureBytes = int64_t{1} << 30;

// A picture whose read needs more memory than the limit allows.
class EPictureTooLarge : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// "The picture needs N MiB, more than the limit of M MiB" (whole MiB, the need rounded up).
inline std::string PictureTooLargeReason(int64_t need, int64_t limit) {
    constexpr int64_t kMiB = int64_t{1} << 20;
    return "The picture needs " + std::to_string((need + kMiB - 1) / kMiB) +
           " MiB, more than the limit of " + std::to_string(limit / kMiB) + " MiB";
}

// A read ended because its caller no longer wanted it (TSampling::cancelled).
class ECancelledRead : public Exception {
public:
    ECancelledRead() : Exception("Cancelled") {}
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
    // Asked now and then during a long read: true ends it with ECancelledRead (a preview the
    // user no longer waits for). Not set: never.
    std::function<bool()> cancelled;
    // The most one read may need at once (0 or less: no limit).
    int64_t maxBytes = kDefaultMaxPictureBytes;
    TPictureLook look;

    void Hold(int64_t bytes) const {
        if (hold && bytes > 0) hold(bytes);
    }
    // Throws EPictureTooLarge when a read that needs bytes (worked out from the picture's
    // declared size, before anything of that size is allocated) passes maxBytes.
    void CheckNeed(int64_t bytes) const {
        if (maxBytes > 0 && bytes > maxBytes)
            throw EPictureTooLarge(PictureTooLargeReason(bytes, maxBytes));
    }
    // What a reader calls with the memory its picture needs, before allocating it: checked
    // against the limit, then held.
    void Need(int64_t bytes) const {
        CheckNeed(bytes);
        Hold(bytes);
    }
};

}  // namespace zorvik
