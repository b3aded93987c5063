// SPDX-License-Identifier: MIT
#pragma once
// Damaged JPEG files made from one picture encoded by libjpeg: bits flipped in the scan data, a
// file cut short, and markers where they do not belong, each with whether the reader shows the
// picture (libjpeg only warned: corrupt data, a premature end) or fails it (libjpeg stopped with
// an error). Header-only: a test binary that includes it links JPEG::JPEG.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/JpegFixtures.h"

namespace zorvik::test {

struct DamagedJpeg {
    std::string what;
    std::vector<uint8_t> bytes;
    bool readable = false;  // true: the picture is shown as decoded; false: it fails
};

// A busy 96 x 768 colour picture without chroma subsampling (iMCU rows of 8 pixel rows): drawn
// small with the nearest rule, its last rows are never sampled, so a reader that skips them
// never decodes the end of its data.
inline std::vector<uint8_t> TallBusyJpeg() {
    JpegFixture f;
    f.width = 96;
    f.height = 768;
    f.lumaH = 1;
    f.lumaV = 1;
    uint32_t seed = 7;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245u + 12345u;
                f.samples.push_back(static_cast<uint8_t>((x * 2 + y / 3 + c * 85) ^ (seed >> 28)));
            }
        }
    }
    return EncodeJpeg(f);
}

// Where the scan data of a one-scan file starts (after the SOS header) and ends (at EOI).
inline std::pair<size_t, size_t> ScanData(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return {i + 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]), jpeg.size() - 2};
    }
    throw std::runtime_error("no scan in the JPEG file");
}

// Flips one bit in each of count bytes spread over [from, to) of the scan data, leaving alone
// the bytes that make or follow a 0xFF (a flip there would make a marker, not corrupt data).
inline std::vector<uint8_t> FlipBits(std::vector<uint8_t> jpeg, size_t from, size_t to, int count) {
    const size_t step = (to - from) / static_cast<size_t>(count + 1);
    for (size_t i = from + step; i < to && count > 0; i += step) {
        while (i < to && (jpeg[i] == 0xFF || jpeg[i - 1] == 0xFF || (jpeg[i] ^ 0x10) == 0xFF)) ++i;
        if (i >= to) break;
        jpeg[i] ^= 0x10;
        --count;
    }
    return jpeg;
}

inline std::vector<DamagedJpeg> DamagedJpegs() {
    const std::vector<uint8_t> whole = TallBusyJpeg();
    const auto [start, end] = ScanData(whole);
    const size_t length = end - start;
    std::vector<DamagedJpeg> files;
    files.push_back({"the whole file", whole, true});
    files.push_back(
        {"bits flipped all through the scan data", FlipBits(whole, start, end, 12), true});
    files.push_back(
        {"bits flipped in the last rows' data", FlipBits(whole, end - length / 100, end, 3), true});
    std::vector<uint8_t> cut(whole.begin(),
                             whole.begin() + static_cast<ptrdiff_t>(start + length * 3 / 4));
    files.push_back({"cut short in its scan data", cut, true});
    // A reserved marker code in the last rows' data: the scan ends there, and the marker that
    // follows it is one libjpeg cannot read.
    std::vector<uint8_t> unknown = whole;
    const size_t at = end - length / 200;
    unknown[at] = 0xFF;
    unknown[at + 1] = 0x4F;
    files.push_back({"an unknown marker in the last rows' data", unknown, false});
    // A second frame header where the end-of-picture marker belongs.
    std::vector<uint8_t> secondFrame = whole;
    secondFrame.back() = 0xC0;
    files.push_back({"a frame header in place of the end marker", secondFrame, false});
    return files;
}

}  // namespace zorvik::test
