// SPDX-License-Identifier: MIT
#include "reading/JpegReader.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

#include "platform/ColorProfile.h"
#include "platform/Errors.h"
#include "platform/Orientation.h"
#include "platform/RowSampler.h"
#include "reading/JpegCoefficientMemory.h"

namespace zorvik {

namespace {

// Progressive files may hold any number of scans, each a pass over the whole picture; a file of
// a few hundred KB that repeats one scan a thousand times over a large picture keeps the decoder
// busy for half a minute. Real encoders write about ten scans (up to about twenty for CMYK). So a
// picture's scans are limited by the work they make: kScanWork pixels over all its scans (32
// scans of the largest picture allowed, 128 of a 64 Mpx one, a second or so of decoding each),
// never fewer than kMinScans, never more than kMaxScans for a small one.
constexpr int kMaxScans = 1000;
constexpr int kMinScans = 32;
constexpr int64_t kScanWork = int64_t{1} << 33;

int MaxScans(j_decompress_ptr cinfo) {
    const int64_t pixels = std::max<int64_t>(int64_t{cinfo->image_width} * cinfo->image_height, 1);
    return static_cast<int>(std::clamp<int64_t>(kScanWork / pixels, kMinScans, kMaxScans));
}

// libjpeg reports errors through error_exit, which must not return. We keep the message and jump
// back into the phase function that called setjmp. Each phase function holds only plain C data
// between its setjmp and the libjpeg calls, and libjpeg is C, so no destructor is skipped.
struct DecodeErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const std::function<bool()>* cancelled = nullptr;  // the request's, when it has one
    bool wasCancelled = false;
};

extern "C" void KeepMessageAndJump(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<DecodeErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a truncated file, corrupt data that the decoder skipped) are counted, not shown: the
// picture is what libjpeg made of the data, as far as it could read it, in every way we read it
// (whole, sampled, scaled). Only an error, which stops libjpeg, fails the picture.
extern "C" void CountWarning(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0) ++cinfo->err->num_warnings;
}

// Called by libjpeg for every row of every pass: the scans' limit, and a caller that no longer
// wants the picture.
extern "C" void LimitScans(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* manager = reinterpret_cast<DecodeErrorManager*>(cinfo->err);
    if (manager->cancelled != nullptr && (*manager->cancelled)()) {
        manager->wasCancelled = true;
        std::longjmp(manager->jump, 1);
    }
    const int maxScans = MaxScans(dinfo);
    if (dinfo->input_scan_number > maxScans) {
        auto* err = reinterpret_cast<DecodeErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message,
                      "Too many scans in JPEG file (over %d for a picture of %u x %u)", maxScans,
                      dinfo->image_width, dinfo->image_height);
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

// Phase 1: create, attach the data (a buffer, or an open file read in blocks), read the header
// and choose the output colour space: colour pictures straight into blue, green, red.
// False on error (message in d->err).
bool StartDecoding(Decoder* d, const uint8_t* data, size_t size, FILE* file, PixelKind* kind) {
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->err.jump) != 0) return false;
    jpeg_create_decompress(cinfo);
    d->created = true;
    UseFreshCoefficientMemory(cinfo);
    cinfo->progress = &d->progress;
    if (file != nullptr) {
        jpeg_stdio_src(cinfo, file);
    } else {
        jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    }
    jpeg_read_header(cinfo, TRUE);
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo->out_color_space = JCS_GRAYSCALE;
            *kind = PixelKind::Gray;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo->out_color_space = JCS_EXT_BGR;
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

// Phase 1b (smooth sampling): decode at scale num/8 of the full size.
bool ScaleOutput(Decoder* d, int num) {
    if (setjmp(d->err.jump) != 0) return false;
    d->cinfo.scale_num = static_cast<unsigned>(num);
    d->cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&d->cinfo);
    return true;
}

// CMYK samples to blue, green, red: through the picture's profile when it has one.
void CmykToBgr(PixelKind kind, const TCmykToSrgb* profile, const uint8_t* src, uint8_t* dst,
               JDIMENSION width) {
    if (profile != nullptr) {
        profile->Convert(src, dst, static_cast<int>(width));
        return;
    }
    for (JDIMENSION x = 0; x < width; ++x) {
        unsigned c = src[4 * x], m = src[4 * x + 1], y = src[4 * x + 2], k = src[4 * x + 3];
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
    }
}

// Phase 2: after the bitmap is allocated, decode every row straight into it (CMYK through one
// row of samples).
bool DecodeRows(Decoder* d, PixelKind kind, const TCmykToSrgb* profile, uint8_t* bits,
                size_t stride) {
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->err.jump) != 0) return false;
    jpeg_start_decompress(cinfo);
    const JDIMENSION width = cinfo->output_width;
    const bool cmyk = kind == PixelKind::Cmyk || kind == PixelKind::InvertedCmyk;
    JSAMPARRAY samples = cmyk ? cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo),
                                                         JPOOL_IMAGE, width * 4, 1)
                              : nullptr;
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* dst = bits + static_cast<size_t>(cinfo->output_scanline) * stride;
        if (cmyk) {
            jpeg_read_scanlines(cinfo, samples, 1);
            CmykToBgr(kind, profile, samples[0], dst, width);
        } else {
            JSAMPROW row = dst;
            jpeg_read_scanlines(cinfo, &row, 1);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Phase 2, sampling: decode only the rows the sampler wants and skip the others. Skipping is
// exact in libjpeg-turbo (the rows next to a skipped stretch are decoded with their context),
// and a skip within the picture still reads its data. A skip to the last row, though, ends the
// read without looking at the rest of the file, so the last row is always read: the data and the
// markers up to the end of the picture are read as a whole decode reads them, and a damaged file
// gets the same verdict whichever rows are drawn.
bool DecodeSampledRows(Decoder* d, PixelKind kind, const TCmykToSrgb* profile, TRowSampler* sampler,
                       uint8_t* row) {
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->err.jump) != 0) return false;
    jpeg_start_decompress(cinfo);
    const JDIMENSION width = cinfo->output_width;
    const JDIMENSION height = cinfo->output_height;
    const bool cmyk = kind == PixelKind::Cmyk || kind == PixelKind::InvertedCmyk;
    JSAMPARRAY samples =
        cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                 width * static_cast<JDIMENSION>(cinfo->output_components), 1);
    for (;;) {
        const auto wanted = static_cast<JDIMENSION>(sampler->NextRow());
        if (wanted >= height) break;
        if (wanted > cinfo->output_scanline)
            jpeg_skip_scanlines(cinfo, wanted - cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, samples, 1);
        if (cmyk) {
            CmykToBgr(kind, profile, samples[0], row, width);
            sampler->Put(static_cast<int>(wanted), row);
        } else {
            sampler->Put(static_cast<int>(wanted), samples[0]);
        }
    }
    if (cinfo->output_scanline + 1 < height)
        jpeg_skip_scanlines(cinfo, height - 1 - cinfo->output_scanline);
    if (cinfo->output_scanline < height) jpeg_read_scanlines(cinfo, samples, 1);
    jpeg_finish_decompress(cinfo);
    return true;
}

// Phase 2, smooth sampling of a progressive picture at 1/8 of its size: each output pixel then
// takes only the first coefficients of its blocks (the DC alone, or the top-left 2 x 2 of a
// chroma component scaled up by the IDCT instead of upsampled), so the scans after those that
// complete them (the bulk of the data: the finer AC coefficients) are not read. The pixels are
// those a decode of every scan gives at this scale. Every output row is fed (areas take them all).
bool DecodeRowsFromFirstCoefficients(Decoder* d, PixelKind kind, const TCmykToSrgb* profile,
                                     TRowSampler* sampler, uint8_t* row) {
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->err.jump) != 0) return false;
    cinfo->buffered_image = TRUE;
    jpeg_start_decompress(cinfo);
    // The coefficients an s x s IDCT reads lie within the first ones of the zigzag order:
    // 1 x 1 reads coefficient 0, 2 x 2 up to 4, 4 x 4 up to 24.
    const auto lastNeeded = [](int size) {
        return size <= 1 ? 0 : size == 2 ? 4 : size <= 4 ? 24 : 63;
    };
    const auto allKnown = [&] {
        for (int c = 0; c < cinfo->num_components; ++c) {
#if JPEG_LIB_VERSION >= 70
            const int size = cinfo->comp_info[c].DCT_h_scaled_size;
#else
            const int size = cinfo->comp_info[c].DCT_scaled_size;
#endif
            for (int k = 0; k <= lastNeeded(size); ++k)
                if (cinfo->coef_bits[c][k] != 0) return false;
        }
        return true;
    };
    // A scan's precision is recorded when it starts; it counts once the scan is complete.
    for (;;) {
        const int status = jpeg_consume_input(cinfo);
        if (status == JPEG_SUSPENDED || status == JPEG_REACHED_EOI) break;
        if (status == JPEG_SCAN_COMPLETED && allKnown()) break;
    }
    jpeg_start_output(cinfo, cinfo->input_scan_number);
    const JDIMENSION width = cinfo->output_width;
    const bool cmyk = kind == PixelKind::Cmyk || kind == PixelKind::InvertedCmyk;
    JSAMPARRAY samples =
        cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                 width * static_cast<JDIMENSION>(cinfo->output_components), 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        const auto y = static_cast<int>(cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, samples, 1);
        if (y != sampler->NextRow()) continue;
        if (cmyk) {
            CmykToBgr(kind, profile, samples[0], row, width);
            sampler->Put(y, row);
        } else {
            sampler->Put(y, samples[0]);
        }
    }
    jpeg_finish_output(cinfo);
    jpeg_abort_decompress(cinfo);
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

// The smallest scale num/8 at which the decoded picture is still at least twice the size it is
// drawn at: area averaging from there keeps the detail and decodes far less. Only 1/8 (each
// block's mean), 1/4 and 1/2 are taken: measured against an average over the areas, the IDCTs of
// the other scales stray further (those of 3/8, 5/8 and 7/8 most).
int SmoothScale(int width, int height, int drawWidth, int drawHeight) {
    for (const int num : {1, 2, 4}) {
        const int64_t w = (int64_t{width} * num + 7) / 8;
        const int64_t h = (int64_t{height} * num + 7) / 8;
        if (w >= 2 * int64_t{drawWidth} && h >= 2 * int64_t{drawHeight}) return num;
    }
    return 8;
}

// What decoding holds besides the pixels kept: the coefficients of a progressive picture (libjpeg
// keeps them all) and a few rows of samples for upsampling.
int64_t DecoderBytes(const jpeg_decompress_struct& cinfo) {
    int64_t bytes = int64_t{cinfo.output_width} * 4 * 48;
    if (cinfo.progressive_mode || cinfo.buffered_image) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            const jpeg_component_info& c = cinfo.comp_info[i];
            bytes += int64_t{c.width_in_blocks} * c.height_in_blocks * DCTSIZE2 * 2;
        }
    }
    return bytes;
}

// The exception for a phase that failed: the caller's cancel, or libjpeg's message.
[[noreturn]] void Failed(const Decoder& d) {
    if (d.err.wasCancelled) throw ECancelledRead();
    throw EInvalidGraphic(d.err.message);
}

TPictureRead Decode(const uint8_t* data, size_t size, FILE* file, const TSampling& request,
                    int orientation, std::span<const uint8_t> cmykProfile) {
    Decoder d;
    if (request.cancelled) d.err.cancelled = &request.cancelled;
    PixelKind kind = PixelKind::Rgb;
    if (!StartDecoding(&d, data, size, file, &kind)) Failed(d);
    std::unique_ptr<TCmykToSrgb> converter;
    if (!cmykProfile.empty() && (kind == PixelKind::Cmyk || kind == PixelKind::InvertedCmyk)) {
        converter = std::make_unique<TCmykToSrgb>(cmykProfile, kind == PixelKind::InvertedCmyk);
        if (!converter->Valid()) converter.reset();
    }
    const int bitCount = kind == PixelKind::Gray ? 8 : 24;
    const int64_t width = d.cinfo.output_width;
    const int64_t height = d.cinfo.output_height;
    if (!BitmapSizeAllowed(width, height, bitCount)) {
        throw EInvalidGraphic("JPEG picture too large (" + std::to_string(width) + " x " +
                              std::to_string(height) + ")");
    }
    Bitmap format;
    format.Reshape(bitCount, 0, 0);
    if (kind == PixelKind::Gray) format.SetPalette(GreyPalette());
    TPictureRead read;
    // The picture is drawn upright: orientations 5..8 store it with width and height swapped.
    const bool swapped = orientation >= 5 && orientation <= 8;
    read.width = static_cast<int>(swapped ? height : width);
    read.height = static_cast<int>(swapped ? width : height);
    if (!request.drawSize) {
        request.Need(DecoderBytes(d.cinfo) +
                     static_cast<int64_t>(BitmapStride(static_cast<int>(width), bitCount)) *
                         height);
        Bitmap result(static_cast<int>(width), static_cast<int>(height), bitCount);
        result.SetPalette(format.Palette());
        if (!DecodeRows(&d, kind, converter.get(), result.Bits(), result.Stride())) Failed(d);
        read.picture = orientation == 1 ? std::move(result) : Upright(result, orientation);
        return read;
    }
    const auto [drawWidth, drawHeight] = request.drawSize(read.width, read.height);
    int num = 8;
    if (request.smooth && drawWidth > 0 && drawHeight > 0) {
        num = SmoothScale(read.width, read.height, drawWidth, drawHeight);
        if (num < 8 && !ScaleOutput(&d, num)) Failed(d);
    }
    request.Need(DecoderBytes(d.cinfo) +
                 int64_t{std::max(drawWidth, 0)} * std::max(drawHeight, 0) * 3);
    TRowSampler sampler(format, static_cast<int>(d.cinfo.output_width),
                        static_cast<int>(d.cinfo.output_height), drawWidth, drawHeight,
                        request.smooth, orientation);
    std::vector<uint8_t> row(static_cast<size_t>(d.cinfo.output_width) * 3);
    const bool firstCoefficients = sampler.Smooth() && num == 1 && d.cinfo.progressive_mode;
    if (!(firstCoefficients ? DecodeRowsFromFirstCoefficients : DecodeSampledRows)(
            &d, kind, converter.get(), &sampler, row.data()))
        Failed(d);
    read.picture = sampler.Take();
    return read;
}

// Closes the file on every way out.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

TPictureRead ReadJpegMemory(std::span<const uint8_t> data, const TSampling& request,
                            int orientation, std::span<const uint8_t> cmykProfile) {
    return Decode(data.data(), data.size(), nullptr, request, orientation, cmykProfile);
}

Bitmap ReadJpegMemory(std::span<const uint8_t> data) {
    return Decode(data.data(), data.size(), nullptr, TSampling{}, 1, {}).picture;
}

TPictureRead ReadJpegFile(const std::string& fileName, const TSampling& request, int orientation,
                          std::span<const uint8_t> cmykProfile) {
    // Opened without blocking and checked: a pipe or device under a picture's name would block
    // the read or never end it.
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EFileError(std::string("Cannot open file: ") + std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        throw EFileError("Not a regular file");
    }
    std::unique_ptr<FILE, FileCloser> file(fdopen(fd, "rb"));
    if (!file) {
        close(fd);
        throw EFileError(std::string("Cannot open file: ") + std::strerror(errno));
    }
    // libjpeg reads its source in blocks of 4 KiB; a larger buffer means fewer system calls.
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);
    request.Hold(1 << 16);
    return Decode(nullptr, 0, file.get(), request, orientation, cmykProfile);
}

}  // namespace zorvik
