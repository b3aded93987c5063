// SPDX-License-Identifier: MIT
#pragma once
// The pixel memory of a bitmap: zero-filled by calloc, so that a large block comes straight from
// fresh pages of the system and costs resident memory only for the rows a reader writes. A
// picture whose file ends early (or lies about its size) then holds only what was decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace zorvik {

class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(size_t size) : size_(size) {
        if (size == 0) return;
        data_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        if (!data_) throw std::bad_alloc();
    }
    PixelBuffer(const PixelBuffer& other) : size_(other.size_) {
        if (size_ == 0) return;
        data_.reset(static_cast<uint8_t*>(std::malloc(size_)));
        if (!data_) throw std::bad_alloc();
        std::memcpy(data_.get(), other.data_.get(), size_);
    }
    PixelBuffer(PixelBuffer&& other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    PixelBuffer& operator=(const PixelBuffer& other) {
        if (this != &other) *this = PixelBuffer(other);
        return *this;
    }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    uint8_t* data() { return data_.get(); }
    const uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> data_;
    size_t size_ = 0;
};

}  // namespace zorvik
