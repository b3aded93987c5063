// SPDX-License-Identifier: MIT
#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace zorvik {

namespace {
// Opens regular files by descriptor and reads them by position, reporting failures as EFileError
// with the system's reason. ReadWholeFile and ReadFileStart each hold a RegularFile for the length
// of the call, so the descriptor is closed on return and on a throw alike. ReadAt gives the offset
// with each read, so calls share no file position and may come in any order. It does not know the
// file name, which is why ReadWholeFile catches its error and raises it again through Fail.
[[noreturn]] void Fail(const std::string& what, const std::string& fileName, int error) {
    throw EFileError(what + " \"" + fileName + "\": " + std::strerror(error));
}
[[noreturn]] void Fail(const std::string& what, const std::string& fileName,
                       const std::string& why) {
    throw EFileError(what + " \"" + fileName + "\": " + why);
}
}  // namespace

RegularFile::RegularFile(const std::string& fileName) {
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal before the type
    // check below refuses it; O_CLOEXEC keeps the descriptor out of programs started later.
    fd_ = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) Fail("Cannot open file", fileName, errno);
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        close(fd_);
        Fail("Cannot read file", fileName, error);
    }
    // Checked on the open descriptor, not the name, so the file judged is the one that will be
    // read. The destructor does not run when a constructor throws, so each failing path closes fd_
    // itself.
    if (!S_ISREG(st.st_mode)) {
        close(fd_);
        Fail("Cannot read file", fileName,
             S_ISDIR(st.st_mode) ? std::string(std::strerror(EISDIR))
                                 : std::string("Not a regular file"));
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) close(fd_);
}

size_t RegularFile::ReadAt(uint64_t offset, void* dest, size_t count) const {
    auto* out = static_cast<uint8_t*>(dest);
    size_t done = 0;
    while (done < count) {
        // With count 100 and a first read of 60 bytes, the next round asks for 40 bytes at offset
        // + 60.
        const ssize_t n = pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            // A signal came before any byte was read; the same range is asked for again.
            if (errno == EINTR) continue;
            throw EFileError(std::string("Cannot read file: ") + std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName, uint64_t maxBytes,
                                   uint64_t offset) {
    const RegularFile file(fileName);
    const uint64_t size = file.Size();
    // Must come before the subtraction below: with size 4 and offset 10 the unsigned difference
    // would wrap to a huge number.
    if (offset > size) Fail("Cannot read file", fileName, "the offset lies beyond its end");
    if (size - offset > maxBytes) Fail("Cannot read file", fileName, "the file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size - offset));
    size_t got = 0;
    try {
        got = file.ReadAt(offset, bytes.data(), bytes.size());
    } catch (const EFileError& e) {
        Fail("Cannot read file", fileName, e.what());
    }
    // A file cut short while it is read yields what is there; one that grows is read only up
    // to the size it had when it was opened.
    bytes.resize(got);
    return bytes;
}

// The count from ReadAt is dropped: a file shorter than size also gives true, and the buffer past
// its end keeps its former content.
bool ReadFileStart(const std::string& fileName, uint8_t* buffer, size_t size) {
    try {
        const RegularFile file(fileName);
        file.ReadAt(0, buffer, size);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

bool IsSpecialFile(const std::string& fileName) {
    struct stat st {};
    // A name that stat cannot reach gives false too, so false does not prove that the file exists.
    return stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace zorvik
