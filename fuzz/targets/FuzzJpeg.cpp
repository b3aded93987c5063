// SPDX-License-Identifier: MIT
// The JPEG path as the program takes it: ReadPicture on a file named .jpg (in the built-in
// world), read whole and sampled (nearest and smooth), shown as the file asks (Exif orientation,
// ICC profile). The bytes are written to one temporary file per process.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "FuzzTargets.h"
#include "reading/LoadPicture.h"

namespace zorvik::fuzz {

namespace {
// Pictures claiming more pixels than this are skipped: the reader allocates and clears the whole
// bitmap up front, which under the sanitizers takes long enough to stall the fuzzer (see
// fuzz/slow/). A frame header is looked for everywhere, so some inputs are skipped needlessly.
constexpr uint64_t kMaxFuzzPixels = uint64_t{1} << 22;

bool ClaimsHugePicture(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 9 <= size; ++i) {
        const uint8_t m = data[i + 1];
        const bool frame =
            data[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (!frame) continue;
        const uint64_t height = uint64_t{data[i + 5]} << 8 | data[i + 6];
        const uint64_t width = uint64_t{data[i + 7]} << 8 | data[i + 8];
        if (width * height > kMaxFuzzPixels) return true;
    }
    return false;
}

const std::string& TemporaryName() {
    static const std::string name = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zorvik-fuzz-jpeg-" +
               std::to_string(getpid()) + ".jpg";
    }();
    return name;
}
}  // namespace

int FuzzJpeg(const uint8_t* data, size_t size) {
    if (ClaimsHugePicture(data, size)) return 0;
    const std::string& name = TemporaryName();
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) std::abort();  // no place for the input: nothing would be tested
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
    for (const int mode : {0, 1, 2}) {
        TSampling sampling;
        sampling.look.autoOrient = sampling.look.colorManage = sampling.look.blendAlpha = true;
        sampling.smooth = mode == 2;
        if (mode > 0)
            sampling.drawSize = [](int w, int h) { return std::pair{w / 9 + 1, h / 9 + 1}; };
        const TPictureRead read = ReadPicture(name, nullptr, sampling);
        // A failure always says why and leaves no picture; a success always has one, of a
        // picture with a size.
        if (read.Failed() != read.picture.Empty()) std::abort();
        if (!read.Failed() && (read.width <= 0 || read.height <= 0)) std::abort();
        // The whole picture has the size the read gives.
        if (!read.Failed() && mode == 0 &&
            (read.picture.Width() != read.width || read.picture.Height() != read.height))
            std::abort();
    }
    std::remove(name.c_str());
    return 0;
}

}  // namespace zorvik::fuzz
