// SPDX-License-Identifier: MIT
// The PNG plug-in over our own PNG reader, so that PNG files stay readable when plug-ins serve
// all reading. An alpha channel, or a transparent colour (tRNS), comes back as straight alpha.
// The Exif orientation and ICC profile are the host's to apply (its tag reader reads them).
#include <cstring>

#include "platform/Errors.h"
#include "plugins/PluginPixels.h"
#include "plugins/SpiPlugin.h"
#include "png/Gldpng.h"

namespace zorvik::spi {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool IsPng(const char*, std::span<const uint8_t> head) {
    return head.size() >= 8 && std::memcmp(head.data(), kSignature, 8) == 0;
}

// The size from the IHDR chunk that must follow the signature.
PictureSize PngSize(std::span<const uint8_t> data) {
    if (data.size() < 33 || !IsPng("", data) || std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
        throw EInvalidGraphic("Not a PNG file");
    }
    const uint32_t width = BigEndian32(data.data() + 16);
    const uint32_t height = BigEndian32(data.data() + 20);
    CheckSize(width, height);
    const int bitDepth = data[24];
    int channels = 1;
    switch (data[25]) {
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            break;
    }
    return {static_cast<int>(width), static_cast<int>(height), bitDepth * channels};
}

Bitmap DecodePng(std::span<const uint8_t> data) {
    Bitmap bitmap;
    TGLDPNG png;
    png.SetImage(&bitmap);
    png.LoadFromMemory(data.data(), data.size());
    if (bitmap.Empty()) throw EInvalidGraphic("PNG file without picture data");
    const Bitmap* inverseAlpha = png.GetAlphaBitmap();
    const bool alphaFits = inverseAlpha != nullptr && inverseAlpha->BitCount() == 8 &&
                           inverseAlpha->Width() == bitmap.Width() &&
                           inverseAlpha->Height() == bitmap.Height();
    if (!alphaFits && !bitmap.Transparent()) return bitmap;

    // The colours as stored, each with its alpha: the alpha output holds 255 - alpha, a
    // transparent colour is alpha 0.
    Bitmap out = bitmap.To24();
    out.SetTransparent(false);
    out.SetPixelFormat(32);
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* p = out.ScanLine(y);
        const uint8_t* inverse = alphaFits ? inverseAlpha->ScanLine(y) : nullptr;
        for (int x = 0; x < out.Width(); ++x) {
            p[4 * x + 3] = inverse != nullptr ? static_cast<uint8_t>(255 - inverse[x])
                                              : (bitmap.IsTransparentPixel(x, y) ? 0 : 255);
        }
    }
    DropOpaqueAlpha(out);
    return out;
}

}  // namespace

const Format kPngFormat{"PNG reader", {{"*.png", "PNG picture"}}, IsPng, PngSize, DecodePng};

}  // namespace zorvik::spi
