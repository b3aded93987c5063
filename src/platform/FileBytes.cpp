#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace zorvik {

namespace {
// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, int error) {
    throw EFileError(what + " \"" + fileName + "\": " + std::strerror(error));
}
}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
    const FileDescriptor file{open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) Fail("Cannot open file", fileName, errno);
    struct stat st {};
    if (fstat(file.fd, &st) != 0) Fail("Cannot read file", fileName, errno);
    if (S_ISDIR(st.st_mode)) Fail("Cannot read file", fileName, EISDIR);
    std::vector<uint8_t> bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t block[65536];
    for (;;) {
        const ssize_t n = read(file.fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read file", fileName, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), block, block + n);
    }
    return bytes;
}

}  // namespace zorvik
