// SPDX-License-Identifier: MIT
// The WebP plug-in over libwebp. Alpha comes back straight. An animation gives its first frame (on
// its canvas); a still picture cut short gives the rows decoded before the cut. The Exif
// orientation and ICC profile of the file are the host's to apply (its tag reader reads them).
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "plugins/PluginPixels.h"
#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

namespace {

bool IsWebp(const char*, std::span<const uint8_t> head) {
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

PictureSize WebpSize(std::span<const uint8_t> data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        throw EInvalidGraphic("Not a WebP file");
    }
    return {features.width, features.height, 24};
}

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The first frame of an animation, composed on the canvas as the animation shows it.
Bitmap FirstFrame(std::span<const uint8_t> data) {
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) throw EInvalidGraphic("Bad WebP animation");
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData webp{data.data(), data.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&webp, &options));
    WebPAnimInfo info;
    if (!decoder || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) {
        throw EInvalidGraphic("Bad WebP animation");
    }
    CheckSize(info.canvas_width, info.canvas_height);
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr) {
        throw EInvalidGraphic("Bad WebP animation frame");
    }
    const int width = static_cast<int>(info.canvas_width);
    const int height = static_cast<int>(info.canvas_height);
    Bitmap bitmap(width, height, 32);
    for (int y = 0; y < height; ++y) {
        std::memcpy(bitmap.ScanLine(y),
                    canvas + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
    }
    DropOpaqueAlpha(bitmap);
    return bitmap;
}

struct IncrementalDeleter {
    void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};

// A still picture, decoded incrementally so that data ending early still give their rows.
Bitmap Still(std::span<const uint8_t> data, int width, int height, bool alpha) {
    Bitmap bitmap(width, height, alpha ? 32 : 24);
    // The decoder writes straight into the bitmap's padded rows.
    const std::unique_ptr<WebPIDecoder, IncrementalDeleter> decoder(
        WebPINewRGB(alpha ? MODE_BGRA : MODE_BGR, bitmap.Bits(), bitmap.ByteSize(),
                    static_cast<int>(bitmap.Stride())));
    if (!decoder) throw std::bad_alloc();
    const VP8StatusCode status = WebPIAppend(decoder.get(), data.data(), data.size());
    if (status == VP8_STATUS_OK) {
        DropOpaqueAlpha(bitmap);
        return bitmap;
    }
    int rows = 0;
    if (status == VP8_STATUS_SUSPENDED &&
        WebPIDecGetRGB(decoder.get(), &rows, nullptr, nullptr, nullptr) != nullptr && rows > 0) {
        return bitmap;  // cut short: the rows decoded so far, the rest black (or transparent)
    }
    throw EInvalidGraphic("Bad WebP picture data");
}

Bitmap DecodeWebp(std::span<const uint8_t> data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        throw EInvalidGraphic("Not a WebP file");
    }
    if (features.has_animation != 0) return FirstFrame(data);
    CheckSize(features.width, features.height);
    return Still(data, features.width, features.height, features.has_alpha != 0);
}

}  // namespace

const Format kWebpFormat{
    "WebP reader over libwebp", {{"*.webp", "WebP picture"}}, IsWebp, WebpSize, DecodeWebp};

}  // namespace zorvik::spi
