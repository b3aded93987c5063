// SPDX-License-Identifier: MIT
// Reading a JPEG only as it is drawn: the rows the nearest rule does not take are skipped in the
// decoder, and the result must be exactly what the whole decode sampled afterwards gives, for
// every kind of file the decoder treats differently (chroma sampling, progressive block
// smoothing, greyscale, CMYK) and for sizes that do not fill whole blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/RowSampler.h"
#include "reading/JpegReader.h"
#include "support/DamagedJpegs.h"
#include "support/JpegFixtures.h"

namespace zorvik {
namespace {

using test::EncodeJpeg;
using test::JpegFixture;

// Busy content (gradients and noise), so that upsampling and smoothing matter.
JpegFixture Noisy(int width, int height, int components, J_COLOR_SPACE inSpace) {
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.components = components;
    f.inSpace = inSpace;
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                seed = seed * 1103515245u + 12345u;
                const int v =
                    (x * 255 / width + y * 3 * (c + 1) + static_cast<int>(seed >> 27)) & 255;
                f.samples.push_back(static_cast<uint8_t>(v));
            }
        }
    }
    return f;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
        return false;
    const size_t bytes = BitmapStride(a.Width(), a.BitCount());
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), bytes) != 0) return false;
    return true;
}

struct FileCase {
    const char* name;
    JpegFixture fixture;
};

std::vector<FileCase> Files() {
    std::vector<FileCase> files;
    auto colour = [](int w, int h) { return Noisy(w, h, 3, JCS_RGB); };
    files.push_back({"baseline 4:2:0", colour(333, 217)});
    JpegFixture f422 = colour(250, 161);
    f422.lumaH = 2;
    f422.lumaV = 1;
    files.push_back({"baseline 4:2:2", f422});
    JpegFixture f444 = colour(121, 300);
    f444.lumaH = 1;
    f444.lumaV = 1;
    files.push_back({"baseline 4:4:4", f444});
    JpegFixture f440 = colour(130, 203);
    f440.lumaH = 1;
    f440.lumaV = 2;
    files.push_back({"baseline 4:4:0", f440});
    JpegFixture progressive = colour(301, 199);
    progressive.progressive = true;
    files.push_back({"progressive 4:2:0", progressive});
    JpegFixture progressive444 = f444;
    progressive444.progressive = true;
    files.push_back({"progressive 4:4:4", progressive444});
    files.push_back({"grey", Noisy(257, 129, 1, JCS_GRAYSCALE)});
    JpegFixture greyProgressive = Noisy(97, 1001, 1, JCS_GRAYSCALE);
    greyProgressive.progressive = true;
    files.push_back({"grey progressive, tall", greyProgressive});
    JpegFixture cmyk = Noisy(77, 61, 4, JCS_CMYK);
    cmyk.fileSpace = JCS_YCCK;
    files.push_back({"YCCK", cmyk});
    JpegFixture plainCmyk = Noisy(64, 48, 4, JCS_CMYK);
    plainCmyk.fileSpace = JCS_CMYK;
    plainCmyk.adobeMarker = false;
    files.push_back({"CMYK without Adobe marker", plainCmyk});
    return files;
}

// Draw sizes as fractions of the picture: shrinking a lot, a little, not at all, enlarging,
// down to one pixel.
std::vector<std::pair<int, int>> DrawSizes(int w, int h) {
    return {{w / 3, h / 3},
            {w / 16 + 1, h / 20 + 1},
            {w - 1, h - 2},
            {w, h},
            {w * 2 + 1, h + 7},
            {1, 1},
            {w / 2, 1},
            {1, h},
            {0, 5}};
}

TEST(JpegSampling, NearestReadIsTheWholeDecodeSampled) {
    for (const FileCase& file : Files()) {
        const std::vector<uint8_t> data = EncodeJpeg(file.fixture);
        const Bitmap whole = ReadJpegMemory(data);
        for (const auto& [dw, dh] : DrawSizes(whole.Width(), whole.Height())) {
            TSampling sampling;
            sampling.drawSize = [&, dw = dw, dh = dh](int w, int h) {
                EXPECT_EQ(w, whole.Width());
                EXPECT_EQ(h, whole.Height());
                return std::pair{dw, dh};
            };
            const TPictureRead drawn = ReadJpegMemory(data, sampling);
            EXPECT_EQ(drawn.width, whole.Width());
            EXPECT_EQ(drawn.height, whole.Height());
            EXPECT_TRUE(SamePixels(drawn.picture, SamplePicture(whole, dw, dh, false)))
                << file.name << " drawn at " << dw << " x " << dh;
        }
    }
}

TEST(JpegSampling, SmoothReadAveragesAScaledDecodeAtLeastTwiceTheDrawnSize) {
    for (const FileCase& file : Files()) {
        const std::vector<uint8_t> data = EncodeJpeg(file.fixture);
        const Bitmap whole = ReadJpegMemory(data);
        const int dw = std::max(1, whole.Width() / 7);
        const int dh = std::max(1, whole.Height() / 7);
        TSampling sampling;
        sampling.smooth = true;
        sampling.drawSize = [&](int, int) { return std::pair{dw, dh}; };
        const Bitmap drawn = ReadJpegMemory(data, sampling).picture;
        ASSERT_EQ(drawn.Width(), dw) << file.name;
        ASSERT_EQ(drawn.Height(), dh) << file.name;
        EXPECT_EQ(drawn.BitCount(), 24);
        // Close to the average of the whole decode: a scaled decode differs a little (the
        // areas' edges fall a little differently, the finest detail is gone).
        const Bitmap reference = SamplePicture(whole, dw, dh, true);
        int64_t total = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw * 3; ++x)
                total += std::abs(drawn.ScanLine(y)[x] - reference.ScanLine(y)[x]);
        EXPECT_LE(total / (dw * dh * 3), 8) << file.name;
    }
}

// Smooth reads of progressive pictures at 1/8 scale stop after the scans that complete the DC
// coefficients; the pixels are still those of every scan: those of the same picture stored as
// baseline (same coefficients), for colour, grey, CMYK and 4:2:0 or 4:4:4 pictures.
TEST(JpegSampling, SmoothProgressiveReadsAtOneEighthGiveThePixelsOfEveryScan) {
    for (FileCase file : Files()) {
        if (file.fixture.width < 64 || file.fixture.height < 64) continue;
        file.fixture.progressive = false;
        const std::vector<uint8_t> baseline = EncodeJpeg(file.fixture);
        file.fixture.progressive = true;
        const std::vector<uint8_t> progressive = EncodeJpeg(file.fixture);
        // Drawn at an eighth of half the size: the decode runs at 1/8.
        const int dw = std::max(1, file.fixture.width / 16);
        const int dh = std::max(1, file.fixture.height / 16);
        const auto read = [&](const std::vector<uint8_t>& data) {
            TSampling sampling;
            sampling.smooth = true;
            sampling.drawSize = [&](int, int) { return std::pair{dw, dh}; };
            return ReadJpegMemory(data, sampling).picture;
        };
        const Bitmap fromProgressive = read(progressive);
        EXPECT_EQ(fromProgressive.Width(), dw) << file.name;
        EXPECT_TRUE(SamePixels(fromProgressive, read(baseline))) << file.name;
    }
}

// A file that claims a huge picture but holds almost no data: the drawn picture is small, and
// nothing of the full size is allocated.
TEST(JpegSampling, HugeClaimedSizeHoldsOnlyTheDrawnPicture) {
    JpegFixture f = Noisy(16, 16, 3, JCS_RGB);
    std::vector<uint8_t> data = EncodeJpeg(f);
    // Patch the frame header's height and width to 16383 x 16384 and cut the scan short.
    for (size_t i = 0; i + 8 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xC0) {
            data[i + 5] = 0x3F;
            data[i + 6] = 0xFF;
            data[i + 7] = 0x40;
            data[i + 8] = 0x00;
            break;
        }
    }
    data.resize(data.size() - 20);
    int64_t held = 0;
    TSampling sampling;
    sampling.drawSize = [](int, int) { return std::pair{200, 199}; };
    sampling.hold = [&](int64_t bytes) { held += bytes; };
    const TPictureRead drawn = ReadJpegMemory(data, sampling);
    EXPECT_EQ(drawn.width, 16384);
    EXPECT_EQ(drawn.height, 16383);
    EXPECT_EQ(drawn.picture.Width(), 200);
    EXPECT_LT(held, int64_t{16} << 20);
}

// Bytes of this process's anonymous memory mappings (those without a file).
int64_t AnonymousMappedBytes() {
    std::ifstream maps("/proc/self/maps");
    int64_t total = 0;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        if (!path.empty()) continue;
        const size_t dash = range.find('-');
        total += static_cast<int64_t>(std::stoull(range.substr(dash + 1), nullptr, 16) -
                                      std::stoull(range.substr(0, dash), nullptr, 16));
    }
    return total;
}

// The whole-picture coefficient buffer of a progressive read is mapped for the read and given
// back on every way out: a whole decode, a sampled read that stops after the first scans, a
// truncated file and one that fails.
TEST(JpegSampling, CoefficientBuffersAreGivenBackOnEveryWayOut) {
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed memory in its quarantine and maps its own bookkeeping as the
    // reads go on: the process's anonymous mappings no longer follow the reader's.
    GTEST_SKIP() << "the sanitizer's allocator maps memory of its own";
#endif
    JpegFixture f = Noisy(512, 512, 3, JCS_RGB);  // 0.75 MiB of coefficients
    f.progressive = true;
    const std::vector<uint8_t> whole = EncodeJpeg(f);
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
    // The third scan's header claims no components: an error once the buffer is in use.
    std::vector<uint8_t> broken = whole;
    for (size_t i = 0, scans = 0; i + 4 < broken.size(); ++i) {
        if (broken[i] == 0xFF && broken[i + 1] == 0xDA && ++scans == 3) {
            broken[i + 4] = 0;
            break;
        }
    }
    const auto readAll = [&] {
        EXPECT_EQ(ReadJpegMemory(whole).Width(), 512);
        TSampling sampling;
        sampling.smooth = true;
        sampling.drawSize = [](int, int) { return std::pair{64, 64}; };
        EXPECT_EQ(ReadJpegMemory(whole, sampling).picture.Width(), 64);
        EXPECT_EQ(ReadJpegMemory(truncated).Width(), 512);
        EXPECT_THROW(ReadJpegMemory(broken), EInvalidGraphic);
    };
    readAll();  // the allocator's own first growth
    const int64_t before = AnonymousMappedBytes();
    for (int i = 0; i < 6; ++i) readAll();
    EXPECT_LT(AnonymousMappedBytes() - before, int64_t{8} << 20);
}

// Whether a damaged file is read does not depend on how it is read: what libjpeg only warns
// about (corrupt data, a premature end) shows the decoded picture whole, sampled by the nearest
// rule (which skips most rows, the last ones too) and sampled smoothly; what stops libjpeg fails
// it in all three, wherever in the file it lies.
TEST(JpegSampling, ADamagedFileGetsOneVerdictWhicheverRowsAreRead) {
    TSampling nearest;
    nearest.drawSize = [](int width, int height) { return std::pair{width * 25 / height, 25}; };
    TSampling smooth = nearest;
    smooth.smooth = true;
    const std::pair<const char*, const TSampling*> modes[] = {
        {"whole", nullptr}, {"nearest", &nearest}, {"smooth", &smooth}};
    const Bitmap intact = ReadJpegMemory(test::TallBusyJpeg());
    const auto sameBytes = [](const Bitmap& a, const Bitmap& b) {
        return a.Stride() == b.Stride() && a.Height() == b.Height() &&
               std::memcmp(a.Bits(), b.Bits(), a.Stride() * static_cast<size_t>(a.Height())) == 0;
    };
    for (const test::DamagedJpeg& file : test::DamagedJpegs()) {
        if (file.readable) {
            // The damage is real: the picture decoded is not the intact one.
            const bool whole = file.bytes == test::TallBusyJpeg();
            EXPECT_EQ(sameBytes(ReadJpegMemory(file.bytes), intact), whole) << file.what;
        }
        for (const auto& [mode, request] : modes) {
            std::string reason;
            try {
                const TPictureRead read = request != nullptr
                                              ? ReadJpegMemory(file.bytes, *request)
                                              : ReadJpegMemory(file.bytes, TSampling{});
                EXPECT_EQ(read.width, 96) << file.what << ", " << mode;
                EXPECT_EQ(read.height, 768) << file.what << ", " << mode;
            } catch (const EInvalidGraphic& e) {
                reason = e.what();
            }
            EXPECT_EQ(reason.empty(), file.readable) << file.what << ", " << mode << ": " << reason;
        }
    }
}

}  // namespace
}  // namespace zorvik
