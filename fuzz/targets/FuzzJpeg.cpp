// The JPEG path as the program takes it: LoadPicture on a file named .jpg (in the built-in
// world). The bytes are written to one temporary file per process.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    Bitmap target;
    std::string reason;
    const bool failed = LoadPicture(target, name, nullptr, &reason);
    std::remove(name.c_str());
    // A failure always says why and leaves no picture; a success always has one.
    if (failed != target.Empty() || failed == reason.empty()) std::abort();
    return 0;
}

}  // namespace zorvik::fuzz
