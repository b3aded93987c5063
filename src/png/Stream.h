// SPDX-License-Identifier: MIT
#pragma once
// Byte streams the PNG reader reads from: a file or a block of memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileBytes.h"

namespace zorvik {

class TStream {
public:
    virtual ~TStream() = default;
    // Copies up to count bytes to dest; returns the bytes copied (fewer only at the end).
    virtual size_t Read(void* dest, size_t count) = 0;
    // Moves to an absolute position (may be past the end). Throws EFileError on failure.
    virtual void Seek(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    virtual int64_t Size() const = 0;
    // The stream's bytes when it is an in-memory one, else nullptr.
    virtual const uint8_t* Memory() const { return nullptr; }

    // Reads exactly count bytes or throws EFileError ("Stream read error").
    void ReadBuffer(void* dest, size_t count);
};

// A regular file opened for reading. Throws EFileError when it cannot be opened or is not a
// regular file.
class TFileStream : public TStream {
public:
    explicit TFileStream(const std::string& fileName);

    size_t Read(void* dest, size_t count) override;
    void Seek(int64_t position) override;
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return size_; }

private:
    RegularFile file_;
    int64_t position_ = 0;
    int64_t size_ = 0;
};

// A view of a memory block (not owned; must outlive the stream).
class TMemoryStream : public TStream {
public:
    TMemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Read(void* dest, size_t count) override;
    void Seek(int64_t position) override;
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return static_cast<int64_t>(size_); }
    const uint8_t* Memory() const override { return data_; }

private:
    const uint8_t* data_;
    size_t size_;
    int64_t position_ = 0;
};

}  // namespace zorvik
