// SPDX-License-Identifier: MIT
// Small files that declare huge pictures or endless work: the built-in readers work out what a
// picture needs from its declared size and refuse it, with the reason, before allocating
// anything of that size; a JPEG whose scans would take far too long is stopped after a number of
// scans that depends on its size.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Sampling.h"
#include "reading/JpegReader.h"
#include "reading/LoadPicture.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;
using test::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

// Sets the size in the frame header (baseline or progressive) of an encoded JPEG.
Bytes WithFrameSize(Bytes data, int width, int height) {
    for (size_t i = 0; i + 8 < data.size(); ++i) {
        if (data[i] == 0xFF && (data[i + 1] == 0xC0 || data[i + 1] == 0xC2)) {
            data[i + 5] = static_cast<uint8_t>(height >> 8);
            data[i + 6] = static_cast<uint8_t>(height);
            data[i + 7] = static_cast<uint8_t>(width >> 8);
            data[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return data;
}

Bytes ProgressiveJpeg(std::vector<uint8_t> pixel, J_COLOR_SPACE inSpace, int width, int height) {
    test::JpegFixture f = test::SolidJpeg(16, 16, std::move(pixel), inSpace);
    if (inSpace == JCS_CMYK) f.fileSpace = JCS_CMYK;
    f.lumaH = 1;  // no subsampling: every component's coefficients at full size
    f.lumaV = 1;
    f.progressive = true;
    return WithFrameSize(test::EncodeJpeg(f), width, height);
}

// A PNG header declaring the size, with image data that would inflate to nothing useful: the
// refusal comes before the data.
Bytes PngHeaderOnly(int width, int height, int colorType) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    test::PutBig32(ihdr, static_cast<uint32_t>(width));
    test::PutBig32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(colorType), 0, 0, 0});
    test::PngChunk(png, "IHDR", ihdr);
    test::PngChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
    test::PngChunk(png, "IEND", {});
    return png;
}

// An 8-bit run-length BMP of the size whose data end at once (a few bytes for any size).
Bytes Rle8Bmp(int width, int height) {
    Bytes bmp = {'B', 'M'};
    test::PutLittle(bmp, 14 + 40 + 1024 + 2, 4);
    test::PutLittle(bmp, 0, 4);
    test::PutLittle(bmp, 14 + 40 + 1024, 4);
    test::PutLittle(bmp, 40, 4);
    test::PutLittle(bmp, static_cast<uint32_t>(width), 4);
    test::PutLittle(bmp, static_cast<uint32_t>(height), 4);
    test::PutLittle(bmp, 1, 2);
    test::PutLittle(bmp, 8, 2);
    test::PutLittle(bmp, 1, 4);  // BI_RLE8
    for (int i = 0; i < 5; ++i) test::PutLittle(bmp, 0, 4);
    bmp.resize(bmp.size() + 1024, 0);
    bmp.insert(bmp.end(), {0, 1});  // end of bitmap
    return bmp;
}

constexpr int64_t kMiB = int64_t{1} << 20;

TEST(PictureLimits, PicturesThatNeedMoreThanTheLimitAreRefusedBeforeTheyAreAllocated) {
    struct Case {
        const char* name;
        Bytes bytes;
        int64_t maxBytes;
        std::string reason;  // its start; empty: read
    };
    const std::string over1024 = ", more than the limit of 1024 MiB";
    const Case cases[] = {
        // 16384 x 16384: its coefficients alone take 1.5 GiB (three components at full size),
        // 2 GiB (CMYK).
        {"progressive.jpg", ProgressiveJpeg({90, 120, 30}, JCS_RGB, 16384, 16384),
         kDefaultMaxPictureBytes, "The picture needs "},
        {"cmyk.jpg", ProgressiveJpeg({10, 20, 30, 40}, JCS_CMYK, 16384, 16384),
         kDefaultMaxPictureBytes, "The picture needs "},
        // 768 MiB of pixels, the 256 MiB alpha plane beside them and the rows being decoded.
        {"rgba.png", PngHeaderOnly(16384, 16384, 6), kDefaultMaxPictureBytes,
         "The picture needs 1025 MiB"},
        {"rle.bmp", Rle8Bmp(8000, 8000), 32 * kMiB,
         "The picture needs 62 MiB, more than the limit of 32 MiB"},
        // The same files within a limit that allows them read (what their data give).
        {"small-progressive.jpg", ProgressiveJpeg({90, 120, 30}, JCS_RGB, 16, 16),
         kDefaultMaxPictureBytes, ""},
        {"rle-allowed.bmp", Rle8Bmp(8000, 8000), 64 * kMiB, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.File(c.name), c.bytes);
        for (const bool sampled : {false, true}) {
            int64_t held = 0;
            TSampling request;
            request.maxBytes = c.maxBytes;
            request.hold = [&](int64_t bytes) { held += bytes; };
            if (sampled) request.drawSize = [](int, int) { return std::pair{100, 100}; };
            const TPictureRead read = ReadPicture(dir.File(c.name), nullptr, request);
            if (c.reason.empty()) {
                EXPECT_FALSE(read.Failed()) << read.failure;
                continue;
            }
            EXPECT_EQ(read.failure.rfind(c.reason, 0), 0u) << read.failure;
            if (c.maxBytes == kDefaultMaxPictureBytes) {
                EXPECT_NE(read.failure.find(over1024), std::string::npos) << read.failure;
            }
            // Nothing of the picture's size was held (only the file's buffers).
            EXPECT_LT(held, 1 * kMiB);
        }
    }
}

// The scans a picture may have depend on its size: a few of the largest, many of a small one.
// Both the whole and the sampled read stop at the limit with the reason; a file within it reads.
TEST(PictureLimits, AJpegWithTooManyScansForItsSizeFailsWithTheReason) {
    struct Case {
        int size;
        int scans;
        std::string reason;  // empty: read
    };
    const Case cases[] = {
        // The file of the report: 16384 x 16384 grey, one AC scan repeated to 997 scans, 800 KB.
        {16384, 997, "Too many scans in JPEG file (over 32 for a picture of 16384 x 16384)"},
        {4096, 997, "Too many scans in JPEG file (over 512 for a picture of 4096 x 4096)"},
        {4096, 512, ""},
        {256, 1000, ""},
        {256, 1001, "Too many scans in JPEG file (over 1000 for a picture of 256 x 256)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.scans));
        const Bytes jpeg = test::ManyScanJpeg(c.size, c.scans);
        for (const bool sampled : {false, true}) {
            // The largest is read only as drawn (its whole picture is 256 MiB).
            if (!sampled && c.size > 4096) continue;
            TSampling request;
            if (sampled) request.drawSize = [](int, int) { return std::pair{64, 64}; };
            try {
                const TPictureRead read = ReadJpegMemory(jpeg, request);
                EXPECT_EQ(c.reason, "");
                EXPECT_EQ(read.width, c.size);
                if (!sampled) {
                    EXPECT_EQ(read.picture.Height(), c.size);
                }
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.what(), c.reason);
            }
        }
    }
}

}  // namespace
}  // namespace zorvik
