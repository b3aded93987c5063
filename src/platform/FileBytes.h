// SPDX-License-Identifier: MIT
#pragma once
// Opening and reading the files we read. Only regular files are read: a named pipe would block
// the open or the read, a device such as /dev/zero would never end it, and a folder has no
// bytes. Every reader of this program opens its files through OpenRegularFile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// Size caps for whole files read into memory. Pictures are bounded by their pixel limit long
// before this; text files are small by nature, and a larger one is surely not ours.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{1} << 30;  // 1 GiB
// Lists and pages hold up to thousands of (percent-encoded) full names; the settings file holds
// a few numbers and two folder names.
inline constexpr uint64_t kMaxTextFileBytes = uint64_t{16} << 20;  // lists, pages: 16 MiB
inline constexpr uint64_t kMaxSettingsBytes = uint64_t{1} << 20;   // settings: 1 MiB

// An open descriptor of a regular file, closed when the object goes.
class RegularFile {
public:
    // Opens without blocking (O_NONBLOCK, so a pipe cannot hang the open) and refuses anything
    // but a regular file; throws EFileError naming the file.
    explicit RegularFile(const std::string& fileName);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int Descriptor() const { return fd_; }
    // The size when it was opened.
    uint64_t Size() const { return size_; }
    // Reads up to count bytes at offset (retrying short reads); returns how many were read,
    // fewer only at the end of the file. Throws EFileError on a read error.
    size_t ReadAt(uint64_t offset, void* dest, size_t count) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The file's bytes from offset on; throws EFileError when it cannot be opened or read, is not a
// regular file, or holds more than maxBytes from offset on (a file growing while it is read
// never yields more than maxBytes).
std::vector<uint8_t> ReadWholeFile(const std::string& fileName,
                                   uint64_t maxBytes = kMaxPictureFileBytes, uint64_t offset = 0);

// Up to buffer size bytes from the start of a regular file; false when the file cannot be
// opened, is not a regular file or cannot be read (the buffer is then left as it was).
bool ReadFileStart(const std::string& fileName, uint8_t* buffer, size_t size);

// True when the name exists and is not a regular file (a folder, pipe, device or socket);
// symbolic links are followed. Readers refuse such names before handing them on.
bool IsSpecialFile(const std::string& fileName);

}  // namespace zorvik
