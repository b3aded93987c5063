// SPDX-License-Identifier: MIT
// The GIF plug-in: the first picture of a GIF file over giflib, placed on the logical screen
// filled with the background colour. A picture with a transparent colour comes back with alpha:
// its transparent pixels, and the screen it leaves uncovered, are fully transparent (holding the
// background colour), so the host shows the sheet's background there as browsers show the page's.
// A file cut short inside the picture gives the lines decoded before the cut.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

namespace {

struct MemoryInput {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), in->data.size() - in->pos);
    std::memcpy(out, in->data.data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifHandle OpenGif(MemoryInput& input) {
    int error = 0;
    GifHandle gif(DGifOpen(&input, ReadMemory, &error));
    if (!gif) throw EInvalidGraphic("Not a GIF file");
    CheckSize(gif->SWidth, gif->SHeight);
    return gif;
}

bool IsGif(const char*, std::span<const uint8_t> head) {
    return head.size() >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 ||
                                std::memcmp(head.data(), "GIF89a", 6) == 0);
}

PictureSize GifSize(std::span<const uint8_t> data) {
    MemoryInput input{data};
    const GifHandle gif = OpenGif(input);
    return {gif->SWidth, gif->SHeight, 8};
}

Bitmap DecodeGif(std::span<const uint8_t> data) {
    MemoryInput input{data};
    const GifHandle gif = OpenGif(input);
    GifFileType* g = gif.get();

    // Extensions before the first picture may carry its transparent colour.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(g, &type) == GIF_ERROR) throw EInvalidGraphic("Bad GIF data");
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) throw EInvalidGraphic("GIF file without a picture");
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(g, &code, &block) == GIF_ERROR) throw EInvalidGraphic("Bad GIF data");
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                transparent = control.TransparentColor;
            }
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(g, &block) == GIF_ERROR) throw EInvalidGraphic("Bad GIF data");
        }
    }
    if (DGifGetImageDesc(g) == GIF_ERROR) throw EInvalidGraphic("Bad GIF picture");

    const GifImageDesc& desc = g->Image;
    const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : g->SColorMap;
    if (colors == nullptr || desc.Width <= 0 || desc.Height <= 0) {
        throw EInvalidGraphic("Bad GIF picture");
    }

    Bitmap bitmap(g->SWidth, g->SHeight, 8);
    std::vector<RGBQuad> palette(256);  // pixels beyond the colour map stay black
    const int count = std::min(colors->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = colors->Colors[i];
        palette[static_cast<size_t>(i)] = RGBQuad{c.Blue, c.Green, c.Red, 0};
    }
    bitmap.SetPalette(palette);
    const auto background = static_cast<uint8_t>(g->SColorMap != nullptr ? g->SBackGroundColor : 0);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memset(bitmap.ScanLine(y), background, static_cast<size_t>(bitmap.Width()));
    }

    // Which screen pixels the picture paints, for a picture with a transparent colour.
    const bool hasAlpha = transparent != NO_TRANSPARENT_COLOR;
    const auto screenWidth = static_cast<size_t>(bitmap.Width());
    std::vector<uint8_t> painted(hasAlpha ? screenWidth * static_cast<size_t>(bitmap.Height()) : 0);
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    int linesRead = 0;
    // False when the data end or are bad: the lines placed so far stay.
    auto placeLine = [&](int row) {
        if (DGifGetLine(g, line.data(), desc.Width) == GIF_ERROR) return false;
        ++linesRead;
        const int y = desc.Top + row;
        if (y < 0 || y >= bitmap.Height()) return true;
        uint8_t* target = bitmap.ScanLine(y);
        for (int x = 0; x < desc.Width; ++x) {
            const int tx = desc.Left + x;
            if (tx < 0 || tx >= bitmap.Width() || line[static_cast<size_t>(x)] == transparent)
                continue;
            target[tx] = line[static_cast<size_t>(x)];
            if (hasAlpha)
                painted[static_cast<size_t>(y) * screenWidth + static_cast<size_t>(tx)] = 1;
        }
        return true;
    };
    if (desc.Interlace) {
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        bool more = true;
        for (int pass = 0; pass < 4 && more; ++pass) {
            for (int row = kStart[pass]; row < desc.Height && more; row += kStep[pass])
                more = placeLine(row);
        }
    } else {
        for (int row = 0; row < desc.Height && placeLine(row); ++row) {
        }
    }
    if (linesRead == 0) throw EInvalidGraphic("Bad GIF picture data");
    if (!hasAlpha) return bitmap;

    Bitmap withAlpha(bitmap.Width(), bitmap.Height(), 32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* indexes = bitmap.ScanLine(y);
        uint8_t* p = withAlpha.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 4) {
            const RGBQuad& c = palette[indexes[x]];
            p[0] = c.blue, p[1] = c.green, p[2] = c.red;
            p[3] = painted[static_cast<size_t>(y) * screenWidth + static_cast<size_t>(x)] != 0 ? 255
                                                                                               : 0;
        }
    }
    return withAlpha;
}

}  // namespace

const Format kGifFormat{"GIF reader (first picture) over giflib",
                        {{"*.gif", "GIF picture"}},
                        IsGif,
                        GifSize,
                        DecodeGif};

}  // namespace zorvik::spi
