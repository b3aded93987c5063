// SPDX-License-Identifier: MIT
// The TIFF plug-in: the first page of a TIFF file over libtiff's RGBA reader, so every
// photometric interpretation that reader takes is read. Alpha is ignored: pixels keep the colours
// the file stores, also where unassociated alpha makes them transparent. A file cut short gives
// the strips (or tiles) read before the cut.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

namespace {

struct MemoryInput {
    std::span<const uint8_t> data;
    toff_t pos = 0;
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t count) {
    auto* in = static_cast<MemoryInput*>(handle);
    if (count <= 0 || in->pos >= in->data.size()) return 0;
    const size_t n =
        std::min(static_cast<size_t>(count), in->data.size() - static_cast<size_t>(in->pos));
    std::memcpy(out, in->data.data() + in->pos, n);
    in->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = in->pos;
    if (whence == SEEK_END) base = in->data.size();
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    in->pos = base + offset;
    return in->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryInput*>(handle)->data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages go nowhere: a plug-in has no place to print them.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiff(MemoryInput& input) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    TiffHandle tif(TIFFClientOpenExt("picture", "rm", &input, ReadProc, WriteProc, SeekProc,
                                     CloseProc, SizeProc, MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (!tif) throw EInvalidGraphic("Not a TIFF file");
    return tif;
}

bool IsTiff(std::span<const uint8_t> head) {
    if (head.size() < 4) return false;
    const uint8_t* h = head.data();
    return (h[0] == 'I' && h[1] == 'I' && (h[2] == 42 || h[2] == 43) && h[3] == 0) ||
           (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && (h[3] == 42 || h[3] == 43));
}

PictureSize TiffSize(std::span<const uint8_t> data) {
    MemoryInput input{data};
    const TiffHandle tif = OpenTiff(input);
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    CheckSize(width, height);
    return {static_cast<int>(width), static_cast<int>(height), bits * samples};
}

// libtiff's reader premultiplies unassociated alpha, which turns every fully transparent pixel
// black. For 8-bit samples this routine takes the stored colours as they are.
void PutUnassociatedAsStored(TIFFRGBAImage* img, uint32_t* cp, uint32_t, uint32_t, uint32_t w,
                             uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* pp) {
    const int samples = img->samplesperpixel;
    fromskew *= samples;
    for (; h > 0; --h) {
        for (uint32_t x = w; x > 0; --x) {
            *cp++ = uint32_t{pp[0]} | uint32_t{pp[1]} << 8 | uint32_t{pp[2]} << 16 |
                    uint32_t{pp[3]} << 24;
            pp += samples;
        }
        cp += toskew;
        pp += fromskew;
    }
}

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
};

Bitmap DecodeTiff(std::span<const uint8_t> data) {
    MemoryInput input{data};
    const TiffHandle tif = OpenTiff(input);
    char message[1024] = {};
    if (TIFFRGBAImageOK(tif.get(), message) == 0) throw EInvalidGraphic(message);
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    CheckSize(width, height);

    TIFFRGBAImage img{};
    if (TIFFRGBAImageBegin(&img, tif.get(), 1, message) == 0) throw EInvalidGraphic(message);
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&img);
    if (img.alpha == EXTRASAMPLE_UNASSALPHA && img.bitspersample == 8 &&
        img.photometric == PHOTOMETRIC_RGB && img.samplesperpixel >= 4 && img.isContig != 0) {
        img.put.contig = PutUnassociatedAsStored;
    }
    img.req_orientation = ORIENTATION_TOPLEFT;

    // Read band by band (a strip's or a tile's rows), so that a file cut short still gives the
    // bands before the cut.
    uint32_t band = 0;
    if (TIFFIsTiled(tif.get()) != 0) {
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
    } else {
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
    }
    // Bands follow the file's rows: a file stored in another orientation is read whole.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation != ORIENTATION_TOPLEFT) band = height;
    band = std::clamp<uint32_t>(band, 1, height);
    std::vector<uint32_t> raster(size_t{width} * size_t{height});
    uint32_t rowsRead = 0;
    while (rowsRead < height) {
        const uint32_t rows = std::min(band, height - rowsRead);
        img.row_offset = static_cast<int>(rowsRead);
        img.col_offset = 0;
        if (TIFFRGBAImageGet(&img, raster.data() + size_t{rowsRead} * width, width, rows) == 0)
            break;
        rowsRead += rows;
    }
    if (rowsRead == 0) throw EInvalidGraphic("Bad TIFF picture data");

    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), 24);
    for (uint32_t y = 0; y < rowsRead; ++y) {
        uint8_t* row = bitmap.ScanLine(static_cast<int>(y));
        const uint32_t* src = raster.data() + size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x + 0] = static_cast<uint8_t>(TIFFGetB(src[x]));
            row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(src[x]));
            row[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(src[x]));
        }
    }
    return bitmap;
}

}  // namespace

const Format kFormat{"TIFF reader (first page) over libtiff",
                     {{"*.tif;*.tiff", "TIFF picture"}},
                     IsTiff,
                     TiffSize,
                     DecodeTiff};

}  // namespace zorvik::spi
