#include "png/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace zorvik {

void TStream::ReadBuffer(void* dest, size_t count) {
    if (count != 0 && Read(dest, count) != count) throw EFileError("Stream read error");
}

TFileStream::TFileStream(const std::string& fileName) {
    // Non-blocking so that opening a named pipe cannot hang; only regular files are read.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw EFileError("Cannot open file \"" + fileName + "\". Not a regular file");
    }
    size_ = st.st_size;
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* dest, size_t count) {
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(dest);
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, count - done, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFileError("Stream read error");
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
        position_ += n;
    }
    return done;
}

void TFileStream::Seek(int64_t position) {
    if (position < 0) throw EFileError("Stream seek error");
    position_ = position;
}

size_t TMemoryStream::Read(void* dest, size_t count) {
    if (position_ >= static_cast<int64_t>(size_)) return 0;
    const size_t n = std::min(count, size_ - static_cast<size_t>(position_));
    if (n != 0) std::memcpy(dest, data_ + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

void TMemoryStream::Seek(int64_t position) {
    if (position < 0) throw EFileError("Stream seek error");
    position_ = position;
}

}  // namespace zorvik
