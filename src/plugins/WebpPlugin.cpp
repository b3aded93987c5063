// The WebP plug-in over libwebp. Alpha is ignored.
#include <webp/decode.h>

#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

namespace {

bool IsWebp(std::span<const uint8_t> head) {
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

PictureSize WebpSize(std::span<const uint8_t> data) {
    int width = 0;
    int height = 0;
    if (WebPGetInfo(data.data(), data.size(), &width, &height) == 0) {
        throw EInvalidGraphic("Not a WebP file");
    }
    return {width, height, 24};
}

Bitmap DecodeWebp(std::span<const uint8_t> data) {
    const PictureSize size = WebpSize(data);
    CheckSize(size.width, size.height);
    Bitmap bitmap(size.width, size.height, 24);
    // The decoder writes straight into the bitmap's padded rows.
    if (WebPDecodeBGRInto(data.data(), data.size(), bitmap.Bits(), bitmap.ByteSize(),
                          static_cast<int>(bitmap.Stride())) == nullptr) {
        throw EInvalidGraphic("Bad WebP picture data");
    }
    return bitmap;
}

}  // namespace

const Format kFormat{
    "WebP reader over libwebp", {{"*.webp", "WebP picture"}}, IsWebp, WebpSize, DecodeWebp};

}  // namespace zorvik::spi
