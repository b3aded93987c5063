// SPDX-License-Identifier: MIT
// The TIFF plug-in: the first page of a TIFF file over libtiff's RGBA reader, so every
// photometric interpretation that reader takes is read. The rows come back as stored: the host
// turns the picture upright from IFD0's orientation and converts RGB and grey colours from its
// profile, as it does for JPEG files (grey pictures come back as a grey palette for that). An
// alpha channel comes back straight (associated alpha is un-premultiplied), keeping the colours
// the file stores also where alpha makes them transparent. CMYK is converted here, the host having
// no CMYK pictures: through the file's CMYK profile when it has one (which the host then leaves
// alone, its pictures being RGB), else by libtiff's naive formula. A file cut short gives the
// strips (or tiles) read before the cut.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ColorProfile.h"
#include "platform/Errors.h"
#include "plugins/PluginPixels.h"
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

bool IsTiff(const char*, std::span<const uint8_t> head) {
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

// 8-bit CMYK samples kept as they are (cyan in the low byte, black in the high one), to be
// converted through the file's profile: contiguous samples...
void PutCmykAsStored(TIFFRGBAImage* img, uint32_t* cp, uint32_t x, uint32_t y, uint32_t w,
                     uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* pp) {
    PutUnassociatedAsStored(img, cp, x, y, w, h, fromskew, toskew, pp);
}

// ... and planes (libtiff hands the black plane over as the fourth, "alpha").
void PutCmykPlanesAsStored(TIFFRGBAImage*, uint32_t* cp, uint32_t, uint32_t, uint32_t w, uint32_t h,
                           int32_t fromskew, int32_t toskew, unsigned char* c, unsigned char* m,
                           unsigned char* y, unsigned char* k) {
    for (; h > 0; --h) {
        for (uint32_t x = w; x > 0; --x)
            *cp++ =
                uint32_t{*c++} | uint32_t{*m++} << 8 | uint32_t{*y++} << 16 | uint32_t{*k++} << 24;
        cp += toskew;
        c += fromskew, m += fromskew, y += fromskew, k += fromskew;
    }
}

// The file's ICC profile (tag 34675), empty when it has none.
std::span<const uint8_t> ProfileOf(TIFF* tif) {
    uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) == 0 || data == nullptr) return {};
    return {static_cast<const uint8_t*>(data), size};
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
    const bool cmyk = img.photometric == PHOTOMETRIC_SEPARATED;
    std::unique_ptr<TCmykToSrgb> cmykProfile;
    if (cmyk && img.bitspersample == 8) {
        cmykProfile = std::make_unique<TCmykToSrgb>(ProfileOf(tif.get()), false);
        if (cmykProfile->Valid()) {
            // One routine or the other: libtiff keeps them in a union.
            if (img.isContig != 0) {
                img.put.contig = PutCmykAsStored;
            } else {
                img.put.separate = PutCmykPlanesAsStored;
            }
        } else {
            cmykProfile.reset();
        }
    }
    // libtiff passes the black plane of planar CMYK as alpha; CMYK alpha is not taken.
    const bool alpha = img.alpha != 0 && !cmyk;
    bool premultiplied = img.alpha == EXTRASAMPLE_ASSOCALPHA;
    if (img.alpha == EXTRASAMPLE_UNASSALPHA && img.photometric == PHOTOMETRIC_RGB) {
        if (img.bitspersample == 8 && img.samplesperpixel >= 4 && img.isContig != 0) {
            img.put.contig = PutUnassociatedAsStored;
        } else {
            premultiplied = true;  // libtiff's own routines premultiply it
        }
    }
    // The rows as stored: no turning here.
    img.req_orientation = img.orientation;

    // Read band by band (a strip's or a tile's rows), so that a file cut short still gives the
    // bands before the cut.
    uint32_t band = 0;
    if (TIFFIsTiled(tif.get()) != 0) {
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
    } else {
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
    }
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

    // Grey pictures stay grey levels, as a palette: a grey profile then converts the palette.
    const bool grey =
        !alpha && img.samplesperpixel == 1 &&
        (img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE);
    if (grey) {
        Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), 8);
        std::vector<RGBQuad> ramp(256);
        for (size_t i = 0; i < ramp.size(); ++i) {
            const auto v = static_cast<uint8_t>(i);
            ramp[i] = RGBQuad{v, v, v, 0};
        }
        bitmap.SetPalette(std::move(ramp));
        for (uint32_t y = 0; y < rowsRead; ++y) {
            uint8_t* row = bitmap.ScanLine(static_cast<int>(y));
            const uint32_t* src = raster.data() + size_t{y} * width;
            for (uint32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(TIFFGetR(src[x]));
        }
        return bitmap;
    }
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), alpha ? 32 : 24);
    for (uint32_t y = 0; y < rowsRead; ++y) {
        uint8_t* row = bitmap.ScanLine(static_cast<int>(y));
        const uint32_t* src = raster.data() + size_t{y} * width;
        if (cmykProfile) {
            cmykProfile->Convert(reinterpret_cast<const uint8_t*>(src), row,
                                 static_cast<int>(width));
            continue;
        }
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = row + (alpha ? 4 : 3) * x;
            p[0] = static_cast<uint8_t>(TIFFGetB(src[x]));
            p[1] = static_cast<uint8_t>(TIFFGetG(src[x]));
            p[2] = static_cast<uint8_t>(TIFFGetR(src[x]));
            if (alpha) p[3] = static_cast<uint8_t>(TIFFGetA(src[x]));
        }
    }
    if (premultiplied) Unpremultiply(bitmap);
    DropOpaqueAlpha(bitmap);
    return bitmap;
}

}  // namespace

const Format kTiffFormat{"TIFF reader (first page) over libtiff",
                         {{"*.tif;*.tiff", "TIFF picture"}},
                         IsTiff,
                         TiffSize,
                         DecodeTiff};

}  // namespace zorvik::spi
