// SPDX-License-Identifier: MIT
#include "plugins/PluginPixels.h"

namespace zorvik::spi {

// Reorders decoded rows into the blue, green, red order of Bitmap and tidies the alpha channel.
// BitmapFromRgb ends with DropOpaqueAlpha, so a call with alpha set can still return 24 bits.
// Unpremultiply may follow it, since a bitmap reduced that way had no pixel to change.
Bitmap BitmapFromRgb(const uint8_t* pixels, size_t stride, int width, int height, bool alpha) {
    Bitmap bitmap(width, height, alpha ? 32 : 24);
    const size_t in = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = pixels + static_cast<size_t>(y) * stride;
        uint8_t* d = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, s += in, d += in) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (alpha) d[3] = s[3];
        }
    }
    if (alpha) DropOpaqueAlpha(bitmap);
    return bitmap;
}

void Unpremultiply(Bitmap& picture) {
    if (picture.BitCount() != 32) return;
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            const unsigned a = p[3];
            // Alpha 0 would divide by zero, and at 255 the colours are already straight.
            if (a == 0 || a == 255) continue;
            // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128.
            for (int c = 0; c < 3; ++c) {
                // Premultiplied colours never exceed alpha in a sound file; a broken one is
                // clamped rather than wrapped.
                const unsigned v = (p[c] * 255u + a / 2) / a;
                p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
}

void DropOpaqueAlpha(Bitmap& picture) {
    if (picture.BitCount() != 32) return;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* p = picture.ScanLine(y);
        // One pixel that is not opaque is enough to keep the channel.
        for (int x = 0; x < picture.Width(); ++x)
            if (p[4 * x + 3] != 255) return;
    }
    picture.SetPixelFormat(24);
}

}  // namespace zorvik::spi
