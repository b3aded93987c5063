#include "reading/JpegReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/Errors.h"
#include "platform/FileBytes.h"

namespace zorvik {

namespace {

// Progressive files may hold any number of scans, each a full pass over the picture; a file
// crafted with thousands of tiny scans would keep the decoder busy for minutes. Real encoders
// write about ten.
constexpr int kMaxScans = 1000;

// libjpeg reports errors through error_exit, which must not return. We keep the message and jump
// back into the phase function that called setjmp. Each phase function holds only plain C data
// between its setjmp and the libjpeg calls, and libjpeg is C, so no destructor is skipped.
struct DecodeErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void KeepMessageAndJump(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<DecodeErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a truncated file, corrupt data that the decoder skipped) are counted, not shown.
extern "C" void CountWarning(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0) ++cinfo->err->num_warnings;
}

extern "C" void LimitScans(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<DecodeErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "Too many scans in JPEG file (over %d)",
                      kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

enum class PixelKind { Gray, Rgb, Cmyk, InvertedCmyk };

// The decompressor with its error manager; destroys the libjpeg object on every way out.
struct Decoder {
    jpeg_decompress_struct cinfo;
    DecodeErrorManager err;
    jpeg_progress_mgr progress;
    bool created = false;

    Decoder() {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = KeepMessageAndJump;
        err.pub.emit_message = CountWarning;
        err.message[0] = '\0';
        progress.progress_monitor = LimitScans;
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// Phase 1: create, attach the data, read the header, choose the output colour space and start.
// False on error (message in d->err).
bool StartDecoding(Decoder* d, const uint8_t* data, size_t size, PixelKind* kind) {
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->err.jump) != 0) return false;
    jpeg_create_decompress(cinfo);
    d->created = true;
    cinfo->progress = &d->progress;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo->out_color_space = JCS_GRAYSCALE;
            *kind = PixelKind::Gray;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo->out_color_space = JCS_RGB;
            *kind = PixelKind::Rgb;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            // libjpeg turns YCCK into CMYK; files with an Adobe marker store the inks inverted.
            cinfo->out_color_space = JCS_CMYK;
            *kind = cinfo->saw_Adobe_marker ? PixelKind::InvertedCmyk : PixelKind::Cmyk;
            break;
        default:
            std::snprintf(d->err.message, sizeof d->err.message,
                          "Unsupported JPEG colour space (%d components)", cinfo->num_components);
            return false;
    }
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Phase 2: after the bitmap is allocated, decode every row into it.
bool DecodeRows(Decoder* d, PixelKind kind, uint8_t* bits, size_t stride) {
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->err.jump) != 0) return false;
    jpeg_start_decompress(cinfo);
    const JDIMENSION width = cinfo->output_width;
    const int components = cinfo->output_components;
    JSAMPARRAY row = cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                              width * static_cast<JDIMENSION>(components), 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* dst = bits + static_cast<size_t>(cinfo->output_scanline) * stride;
        jpeg_read_scanlines(cinfo, row, 1);
        const uint8_t* src = row[0];
        for (JDIMENSION x = 0; x < width; ++x) {
            switch (kind) {
                case PixelKind::Gray:
                    dst[x] = src[x];
                    break;
                case PixelKind::Rgb:
                    dst[3 * x] = src[3 * x + 2];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x];
                    break;
                case PixelKind::Cmyk:
                case PixelKind::InvertedCmyk: {
                    unsigned c = src[4 * x], m = src[4 * x + 1], y = src[4 * x + 2],
                             k = src[4 * x + 3];
                    if (kind == PixelKind::Cmyk) {
                        c = 255 - c;
                        m = 255 - m;
                        y = 255 - y;
                        k = 255 - k;
                    }
                    // Now each value is the light left over by its ink: 255 means no ink.
                    dst[3 * x] = static_cast<uint8_t>((y * k + 127) / 255);
                    dst[3 * x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
                    dst[3 * x + 2] = static_cast<uint8_t>((c * k + 127) / 255);
                    break;
                }
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

std::vector<RGBQuad> GreyPalette() {
    std::vector<RGBQuad> palette(256);
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<uint8_t>(i);
        palette[static_cast<size_t>(i)] = RGBQuad{v, v, v, 0};
    }
    return palette;
}

}  // namespace

Bitmap ReadJpegMemory(std::span<const uint8_t> data) {
    Decoder d;
    PixelKind kind = PixelKind::Rgb;
    if (!StartDecoding(&d, data.data(), data.size(), &kind)) throw EInvalidGraphic(d.err.message);
    const int bitCount = kind == PixelKind::Gray ? 8 : 24;
    const int64_t width = d.cinfo.output_width;
    const int64_t height = d.cinfo.output_height;
    if (!BitmapSizeAllowed(width, height, bitCount)) {
        throw EInvalidGraphic("JPEG picture too large (" + std::to_string(width) + " x " +
                              std::to_string(height) + ")");
    }
    Bitmap result(static_cast<int>(width), static_cast<int>(height), bitCount);
    if (kind == PixelKind::Gray) result.SetPalette(GreyPalette());
    if (!DecodeRows(&d, kind, result.Bits(), result.Stride())) throw EInvalidGraphic(d.err.message);
    return result;
}

Bitmap ReadJpegFile(const std::string& fileName) { return ReadJpegMemory(ReadWholeFile(fileName)); }

}  // namespace zorvik
