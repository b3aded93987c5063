// SPDX-License-Identifier: MIT
#include "png/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace zorvik {

// Both streams keep a signed position that Read advances by the bytes it got and Seek checks only
// for being negative. ReadBuffer turns a short read into an exception, with the position already
// moved.
void TStream::ReadBuffer(void* dest, size_t count) {
    if (count != 0 && Read(dest, count) != count) throw EFileError("Stream read error");
}

TFileStream::TFileStream(const std::string& fileName)
    : file_(fileName), size_(static_cast<int64_t>(file_.Size())) {}

size_t TFileStream::Read(void* dest, size_t count) {
    size_t done = 0;
    try {
        // When this throws, position_ keeps its old value.
        done = file_.ReadAt(static_cast<uint64_t>(position_), dest, count);
    } catch (const EFileError&) {
        throw EFileError("Stream read error");
    }
    position_ += static_cast<int64_t>(done);
    return done;
}

void TFileStream::Seek(int64_t position) {
    if (position < 0) throw EFileError("Stream seek error");
    position_ = position;
}

size_t TMemoryStream::Read(void* dest, size_t count) {
    // Seek allows positions past the end, where the subtraction below would wrap. With size 10 and
    // position 8, a request for 5 copies 2.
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
