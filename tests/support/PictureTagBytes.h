// SPDX-License-Identifier: MIT
#pragma once
// Exif and ICC blocks put into small JPEG and PNG files inside the tests. Header-only: a test
// binary that includes it links ZLIB::ZLIB.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "support/PictureBytes.h"

namespace zorvik::test {

// A TIFF-layout Exif block whose IFD0 holds one orientation entry.
inline Bytes ExifBlock(int orientation, bool bigEndian = true) {
    Bytes b;
    const auto put16 = [&](unsigned v) {
        if (bigEndian) {
            b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        } else {
            b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        }
    };
    const auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    const uint8_t order = bigEndian ? 'M' : 'I';
    b.insert(b.end(), {order, order});
    put16(42);
    put32(8);
    put16(1);       // one entry
    put16(0x0112);  // orientation
    put16(3);       // SHORT
    put32(1);
    put16(static_cast<unsigned>(orientation));
    put16(0);
    put32(0);  // no next IFD
    return b;
}

// A TIFF-layout Exif block whose IFD0 points to an Exif directory holding DateTimeOriginal.
inline Bytes ExifBlockWithDate(const std::string& date, bool bigEndian = true) {
    Bytes b;
    const auto put16 = [&](unsigned v) {
        if (bigEndian) {
            b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        } else {
            b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        }
    };
    const auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    const uint8_t order = bigEndian ? 'M' : 'I';
    b.insert(b.end(), {order, order});
    put16(42);
    put32(8);
    // IFD0 at 8: one entry, the Exif pointer (to 26).
    put16(1);
    put16(0x8769);
    put16(4);  // LONG
    put32(1);
    put32(26);
    put32(0);
    // The Exif directory at 26: DateTimeOriginal, its text at 44.
    put16(1);
    put16(0x9003);
    put16(2);  // ASCII
    put32(static_cast<uint32_t>(date.size() + 1));
    put32(44);
    put32(0);
    b.insert(b.end(), date.begin(), date.end());
    b.push_back(0);
    return b;
}

// A JPEG segment (marker, length, body) put right after the file's start marker.
inline Bytes WithSegment(const Bytes& jpeg, uint8_t marker, const Bytes& body) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    const size_t length = body.size() + 2;
    out.insert(out.end(),
               {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline Bytes ExifSegment(const Bytes& tiff) {
    Bytes body{'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    return body;
}

// The profile cut into APP2 segments of at most chunk bytes, as writers store large ones.
inline Bytes WithIccSegments(Bytes jpeg, const Bytes& profile, size_t chunk) {
    const size_t count = (profile.size() + chunk - 1) / chunk;
    // Put in reverse, so that each lands right after the start marker before the earlier ones.
    for (size_t i = count; i-- > 0;) {
        Bytes body{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
        body.push_back(static_cast<uint8_t>(i + 1));
        body.push_back(static_cast<uint8_t>(count));
        const auto first = profile.begin() + static_cast<std::ptrdiff_t>(i * chunk);
        const auto last = profile.begin() +
                          static_cast<std::ptrdiff_t>(std::min(profile.size(), (i + 1) * chunk));
        body.insert(body.end(), first, last);
        jpeg = WithSegment(jpeg, 0xE2, body);
    }
    return jpeg;
}

// A PNG with extra chunks put right after IHDR.
inline Bytes WithPngChunks(const Bytes& png,
                           const std::vector<std::pair<const char*, Bytes>>& chunks) {
    const size_t afterHeader = 8 + 8 + 13 + 4;
    Bytes out(png.begin(), png.begin() + afterHeader);
    for (const auto& [type, data] : chunks) PngChunk(out, type, data);
    out.insert(out.end(), png.begin() + afterHeader, png.end());
    return out;
}

inline Bytes IccpChunk(const Bytes& profile) {
    Bytes data{'I', 'C', 'C', 0, 0};
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, profile.data(), static_cast<uLong>(profile.size()));
    data.insert(data.end(), packed.begin(),
                packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    return data;
}

}  // namespace zorvik::test
