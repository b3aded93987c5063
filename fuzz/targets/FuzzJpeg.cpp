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
    const std::string& name = TemporaryName();
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) std::abort();  // no place for the input: nothing would be tested
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
    for (const int mode : {0, 1, 2}) {
        TSampling sampling;
        // Every declared size is read: what would need more than the limit is refused before it
        // is allocated, as in the program (a small limit keeps each run quick under the
        // sanitizers and within the fuzzer's memory; the check is the same for any limit).
        sampling.maxBytes = int64_t{64} << 20;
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
