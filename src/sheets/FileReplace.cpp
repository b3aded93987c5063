#include "sheets/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace zorvik {

namespace {

// Opens a new file beside fileName with a name no one else uses; -1 when impossible.
int CreateTemporaryBeside(const std::string& fileName, std::string& tempName) {
    std::filesystem::path target(fileName);
    std::filesystem::path folder = target.parent_path();
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        // Hidden and ending in .tmp, so no sheet or page name pattern can ever take it.
        // Built by appending: GCC 12 at -O3 warns (-Wrestrict) on "." + string + suffix.
        std::string hidden = ".";
        hidden += target.filename().string();
        hidden += suffix;
        tempName = (folder / hidden).string();
        int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes) noexcept {
    try {
        if (fileName.empty() || fileName.back() == '/') return false;
        std::string tempName;
        int fd = CreateTemporaryBeside(fileName, tempName);
        if (fd < 0) return false;
        bool ok = WriteAll(fd, bytes);
        // close() reports delayed write errors (full disk on some file systems).
        if (::close(fd) != 0) ok = false;
        if (ok && ::rename(tempName.c_str(), fileName.c_str()) == 0) return true;
        ::unlink(tempName.c_str());
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace zorvik
