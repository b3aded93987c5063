// SPDX-License-Identifier: MIT
#include "platform/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/Paths.h"

namespace zorvik {

namespace {

TWriteFunction& WriteFunction() {
    static TWriteFunction write;
    return write;
}

// Writes every byte; false (errno set) when a write fails.
bool WriteAll(int fd, std::span<const uint8_t> bytes, bool useHook) {
    const TWriteFunction& hook = WriteFunction();
    size_t done = 0;
    while (done < bytes.size()) {
        const void* data = bytes.data() + done;
        const size_t size = bytes.size() - done;
        const ssize_t n = useHook && hook ? hook(fd, data, size) : ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates a new, empty file in folder (empty for the working folder, else ending with '/') with
// a short hidden name ending in ".tmp", so that no sheet or page name pattern can take it and a
// long final name does not make it pass the file system's name limit. -1 (errno set) when
// impossible.
int CreateTemporary(const std::string& folder, std::string& tempName) {
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".zv-%08x.tmp", static_cast<unsigned>(random()));
        tempName = folder;
        tempName += name;
        const int fd =
            ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Moves tempName to fileName only when no entry has that name. 0 when moved, else the errno
// (EEXIST for a taken name).
int MoveIntoFreeName(const std::string& tempName, const std::string& fileName) {
    if (::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system without the no-replace rename: a hard link fails just as well on any
    // existing entry, symbolic links included.
    if (::link(tempName.c_str(), fileName.c_str()) != 0) return errno;
    ::unlink(tempName.c_str());
    return 0;
}

bool ReplacesAFile(TFileWriteMode mode, const std::string& fileName) {
    struct stat st {};
    return mode == TFileWriteMode::Replace && ::lstat(fileName.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

}  // namespace

TFileWriteResult WriteFileSafely(const std::string& fileName, std::span<const uint8_t> bytes,
                                 TFileWriteMode mode, int* errorNumber) noexcept {
    int error = 0;
    TFileWriteResult result = TFileWriteResult::Failed;
    try {
        if (fileName.empty() || fileName.back() == '/' ||
            fileName.find('\0') != std::string::npos) {
            error = EINVAL;
        } else {
            std::string tempName;
            const int fd = CreateTemporary(ExtractFilePath(fileName), tempName);
            if (fd < 0) {
                error = errno;
            } else {
                bool ok = WriteAll(fd, bytes, true);
                // When an old file gives way, the new bytes reach the disk before the rename,
                // so that a crash never leaves an empty file where a whole one stood. A file
                // that takes a free name puts nothing at stake and is spared the wait (a few
                // milliseconds a file, most of a run's time when every sheet paid it).
                if (ok && ReplacesAFile(mode, fileName) && ::fsync(fd) != 0) ok = false;
                // close() reports delayed write errors.
                if (!ok) error = errno;
                if (::close(fd) != 0 && ok) {
                    ok = false;
                    error = errno;
                }
                if (ok && mode == TFileWriteMode::Replace) {
                    // rename() replaces a symbolic link at the final name; it never follows it.
                    if (::rename(tempName.c_str(), fileName.c_str()) == 0) {
                        result = TFileWriteResult::Written;
                    } else {
                        error = errno;
                    }
                } else if (ok) {
                    error = MoveIntoFreeName(tempName, fileName);
                    if (error == 0) result = TFileWriteResult::Written;
                    if (error == EEXIST) result = TFileWriteResult::NameTaken;
                }
                if (result != TFileWriteResult::Written) ::unlink(tempName.c_str());
            }
        }
    } catch (...) {
        error = ENOMEM;
        result = TFileWriteResult::Failed;
    }
    if (errorNumber) *errorNumber = result == TFileWriteResult::Written ? 0 : error;
    return result;
}

bool WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes) noexcept {
    return WriteFileSafely(fileName, bytes, TFileWriteMode::Replace) == TFileWriteResult::Written;
}

void SetWriteFunctionForTesting(TWriteFunction write) { WriteFunction() = std::move(write); }

}  // namespace zorvik
