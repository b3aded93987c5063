// SPDX-License-Identifier: MIT
#pragma once
// Small JPEG files made with libjpeg inside the tests, and a reader of their frame markers.
// Header-only: a test binary that includes it links JPEG::JPEG.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace zorvik::test {

struct JpegFixture {
    int width = 0;
    int height = 0;
    int components = 3;                     // samples per pixel in `samples`
    J_COLOR_SPACE inSpace = JCS_RGB;        // what the samples are
    J_COLOR_SPACE fileSpace = JCS_UNKNOWN;  // colour space of the file; JCS_UNKNOWN: the default
    bool adobeMarker = true;                // only for CMYK and YCCK files
    int quality = 95;
    bool progressive = false;
    int lumaH = 0;  // sampling factors of the first component (0: libjpeg's default)
    int lumaV = 0;
    std::vector<uint8_t> samples;  // rows top to bottom, width * components each
};

// Encodes the fixture; libjpeg's default error handling is fine here (the inputs are ours).
inline std::vector<uint8_t> EncodeJpeg(const JpegFixture& f) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(f.width);
    cinfo.image_height = static_cast<JDIMENSION>(f.height);
    cinfo.input_components = f.components;
    cinfo.in_color_space = f.inSpace;
    jpeg_set_defaults(&cinfo);
    if (f.fileSpace != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, f.fileSpace);
    if (f.fileSpace == JCS_CMYK || f.fileSpace == JCS_YCCK)
        cinfo.write_Adobe_marker = f.adobeMarker;
    jpeg_set_quality(&cinfo, f.quality, TRUE);
    if (f.lumaH > 0) cinfo.comp_info[0].h_samp_factor = f.lumaH;
    if (f.lumaV > 0) cinfo.comp_info[0].v_samp_factor = f.lumaV;
    if (f.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(f.width) * static_cast<size_t>(f.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(f.samples.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A width x height picture whose pixels all hold the same samples (one value per component).
inline JpegFixture SolidJpeg(int width, int height, std::vector<uint8_t> pixel,
                             J_COLOR_SPACE inSpace = JCS_RGB) {
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.components = static_cast<int>(pixel.size());
    f.inSpace = inSpace;
    for (int i = 0; i < width * height; ++i)
        f.samples.insert(f.samples.end(), pixel.begin(), pixel.end());
    return f;
}

// The frame header of a JPEG file: which start-of-frame marker, its size and component count,
// and the markers before it that tell how to show it.
struct JpegFrame {
    int sofMarker = -1;  // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int width = 0;
    int height = 0;
    int components = 0;
    bool jfif = false;  // an APP0 "JFIF" segment precedes the frame
    // Horizontal and vertical sampling factors of each component.
    std::vector<std::pair<int, int>> sampling;
    // The ICC profile of the APP2 "ICC_PROFILE" segments, joined in their order; the bytes the
    // segments take in the file, markers included.
    std::vector<uint8_t> iccProfile;
    size_t iccSegmentBytes = 0;
};

// Walks the marker segments from SOI to the first start-of-frame marker.
inline JpegFrame ReadJpegFrame(const std::vector<uint8_t>& data) {
    JpegFrame frame;
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) throw std::runtime_error("no SOI");
    size_t pos = 2;
    while (pos + 4 <= data.size()) {
        if (data[pos] != 0xFF) throw std::runtime_error("marker expected");
        const int marker = data[pos + 1];
        const size_t length = (size_t{data[pos + 2]} << 8) | data[pos + 3];
        if (pos + 2 + length > data.size()) throw std::runtime_error("segment beyond the end");
        const uint8_t* body = data.data() + pos + 4;
        if (marker == 0xE0 && length >= 7 && body[0] == 'J' && body[1] == 'F' && body[2] == 'I' &&
            body[3] == 'F' && body[4] == 0) {
            frame.jfif = true;
        }
        static constexpr char kIcc[] = "ICC_PROFILE";
        if (marker == 0xE2 && length >= 16 && std::equal(kIcc, kIcc + 12, body)) {
            frame.iccProfile.insert(frame.iccProfile.end(), body + 14, body + length - 2);
            frame.iccSegmentBytes += 2 + length;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            if (length < 8) throw std::runtime_error("short frame header");
            frame.sofMarker = marker;
            frame.height = (body[1] << 8) | body[2];
            frame.width = (body[3] << 8) | body[4];
            frame.components = body[5];
            for (int c = 0; c < frame.components && 11 + 3 * static_cast<size_t>(c) <= length;
                 ++c) {
                const uint8_t factors = body[6 + 3 * c + 1];
                frame.sampling.emplace_back(factors >> 4, factors & 15);
            }
            return frame;
        }
        pos += 2 + length;
    }
    throw std::runtime_error("no frame header");
}

// Writes bits most significant first, with a 0 stuffed after every 0xFF byte, as entropy-coded
// JPEG data is written; the last byte is filled up with ones.
class JpegBits {
public:
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>((byte_ << 1) | ((value >> i) & 1));
            if (++filled_ == 8) Flush();
        }
    }
    std::vector<uint8_t> Take() {
        while (filled_ != 0) Put(1, 1);
        return std::move(out_);
    }

private:
    void Flush() {
        out_.push_back(byte_);
        if (byte_ == 0xFF) out_.push_back(0);
        byte_ = 0;
        filled_ = 0;
    }
    std::vector<uint8_t> out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

inline void JpegSegment(std::vector<uint8_t>& out, uint8_t marker,
                        const std::vector<uint8_t>& body) {
    out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>((body.size() + 2) >> 8),
                           static_cast<uint8_t>(body.size() + 2)});
    out.insert(out.end(), body.begin(), body.end());
}

// A grey size x size progressive JPEG of one flat colour whose one AC scan is repeated until
// the file has scans scans: the DC scan codes each block in one bit, each AC scan the whole
// picture in a few hundred bytes of end-of-band runs. Small files, a pass over the picture each.
inline std::vector<uint8_t> ManyScanJpeg(int size, int scans) {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8};
    std::vector<uint8_t> dqt = {0};
    dqt.resize(65, 1);
    JpegSegment(jpeg, 0xDB, dqt);
    JpegSegment(jpeg, 0xC2,
                {8, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size),
                 static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size), 1, 1, 0x11, 0});
    // DC: one code "0" for a difference of 0. AC: "00" for an end-of-band run of 2^14 blocks and
    // "01" for one of 2^7 (14 or 7 extra bits of 0 follow).
    std::vector<uint8_t> dc = {0x00, 1};
    dc.resize(1 + 16, 0);
    dc.push_back(0x00);
    JpegSegment(jpeg, 0xC4, dc);
    std::vector<uint8_t> ac = {0x10, 0, 2};
    ac.resize(1 + 16, 0);
    ac.insert(ac.end(), {0xE0, 0x70});
    JpegSegment(jpeg, 0xC4, ac);

    const int64_t blocks = int64_t{size / 8} * (size / 8);
    JpegSegment(jpeg, 0xDA, {1, 1, 0x00, 0, 0, 0x00});
    JpegBits dcBits;
    for (int64_t b = 0; b < blocks; ++b) dcBits.Put(0, 1);
    const std::vector<uint8_t> dcData = dcBits.Take();
    jpeg.insert(jpeg.end(), dcData.begin(), dcData.end());

    JpegBits acBits;
    // The sizes made here are multiples of 128, so their blocks are too.
    for (int64_t left = blocks; left > 0;) {
        const bool longRun = left >= (1 << 14);
        acBits.Put(longRun ? 0 : 1, 2);
        acBits.Put(0, longRun ? 14 : 7);
        left -= longRun ? (1 << 14) : (1 << 7);
    }
    const std::vector<uint8_t> acData = acBits.Take();
    for (int s = 1; s < scans; ++s) {
        JpegSegment(jpeg, 0xDA, {1, 1, 0x00, 1, 63, 0x00});
        jpeg.insert(jpeg.end(), acData.begin(), acData.end());
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

}  // namespace zorvik::test
