// SPDX-License-Identifier: MIT
#include "sheets/JpegWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/SafeFileWriter.h"
#include "platform/SrgbProfile.h"

namespace zorvik {

namespace {

// libjpeg reports errors through error_exit, which must not return; we jump back to Encode.
// Only plain C data live in the frames it skips (Encode's and libjpeg's), so the jump is safe.
struct JumpErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void JumpOnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JumpErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

extern "C" void IgnoreMessage(j_common_ptr, int) {}

// Rows in RGB order, one after another, 3 * width bytes each.
struct RgbRows {
    const uint8_t* data;
    JDIMENSION width;
    JDIMENSION height;
};

// A destination that grows a vector owned by the caller, so that whatever happens inside
// libjpeg the encoded bytes are freed by their owner and nothing is freed twice.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
};

constexpr size_t kFirstBufferSize = 64 * 1024;

extern "C" void VectorInit(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    bool failed = false;
    try {
        dest->out->resize(kFirstBufferSize);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

extern "C" boolean VectorGrow(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const size_t used = dest->out->size();
    bool failed = false;
    try {
        dest->out->resize(used * 2);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    dest->pub.next_output_byte = dest->out->data() + used;
    dest->pub.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

extern "C" void VectorTerm(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

// Encodes the rows into out. True when encoded.
bool Encode(const RgbRows& rows, int quality, bool grayScale, bool srgbTag,
            std::vector<uint8_t>& out) {
    jpeg_compress_struct cinfo;
    JumpErrorManager err;
    VectorDestination dest;
    dest.pub.init_destination = VectorInit;
    dest.pub.empty_output_buffer = VectorGrow;
    dest.pub.term_destination = VectorTerm;
    dest.out = &out;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnError;
    err.pub.emit_message = IgnoreMessage;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    cinfo.image_width = rows.width;
    cinfo.image_height = rows.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (grayScale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (!grayScale && quality >= kFullChromaQuality) {
        // Luminance at the chroma's resolution: no component is subsampled.
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    // Still baseline and sequential: only the Huffman tables are the sheet's own.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    if (!grayScale && srgbTag) {
        const std::span<const uint8_t> profile = SrgbIccProfile();
        jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned>(profile.size()));
    }
    const size_t rowBytes = static_cast<size_t>(rows.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.data + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// The sheet's pixels as top-down RGB rows (the bitmap stores blue, green, red).
std::vector<uint8_t> ToRgbRows(const Bitmap& sheet24) {
    const int w = sheet24.Width();
    const int h = sheet24.Height();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
    uint8_t* dst = rgb.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = sheet24.ScanLine(y);
        for (int x = 0; x < w; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return rgb;
}

}  // namespace

bool EncodeSheetJpeg(const Bitmap& sheet, int quality, bool grayScale,
                     std::vector<uint8_t>& encoded, bool srgbTag) {
    encoded.clear();
    try {
        if (sheet.Empty()) return {};
        if (quality < 1) quality = 1;
        if (quality > 100) quality = 100;
        std::vector<uint8_t> rgb =
            sheet.BitCount() == 24 ? ToRgbRows(sheet) : ToRgbRows(sheet.To24());
        RgbRows rows{rgb.data(), static_cast<JDIMENSION>(sheet.Width()),
                     static_cast<JDIMENSION>(sheet.Height())};
        if (Encode(rows, quality, grayScale, srgbTag, encoded)) return true;
    } catch (...) {
    }
    encoded.clear();
    return false;
}

bool SaveSheetJpeg(const Bitmap& sheet, const std::string& fileName, int quality, bool grayScale,
                   std::string* reason) {
    std::vector<uint8_t> encoded;
    if (!EncodeSheetJpeg(sheet, quality, grayScale, encoded)) {
        if (reason != nullptr) *reason = "the sheet could not be encoded";
        return false;
    }
    int error = 0;
    if (WriteFileSafely(fileName, encoded, TFileWriteMode::Replace, &error) ==
        TFileWriteResult::Written)
        return true;
    if (reason != nullptr) *reason = error != 0 ? std::strerror(error) : "cannot write the file";
    return false;
}

}  // namespace zorvik
