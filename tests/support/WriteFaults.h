// SPDX-License-Identifier: MIT
#pragma once
// Faults for the file writer: a scoped write hook (a full disk, a slow disk) and a look for
// temporary files left behind.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/SafeFileWriter.h"

namespace zorvik::test {

// Puts write in place of ::write for the files the writer writes, until the object goes.
class ScopedWriteHook {
public:
    explicit ScopedWriteHook(TWriteFunction write) { SetWriteFunctionForTesting(std::move(write)); }
    ~ScopedWriteHook() { SetWriteFunctionForTesting(nullptr); }
    ScopedWriteHook(const ScopedWriteHook&) = delete;
    ScopedWriteHook& operator=(const ScopedWriteHook&) = delete;
};

// A disk that fills up: writes whose bytes begin with marker are counted, and from the
// failAt-th of them on (counted from 1) half of the bytes are written and then the disk is full.
// Other writes go through.
inline TWriteFunction DiskFullAt(
    std::string marker, int failAt,
    std::shared_ptr<std::atomic<int>> seen = std::make_shared<std::atomic<int>>(0)) {
    return [marker = std::move(marker), failAt, seen, full = std::make_shared<bool>(false)](
               int fd, const void* data, size_t size) -> ssize_t {
        if (*full) {
            errno = ENOSPC;
            return -1;
        }
        const bool marked =
            size >= marker.size() && std::memcmp(data, marker.data(), marker.size()) == 0;
        if (marked && ++*seen >= failAt) {
            *full = true;
            return ::write(fd, data, size / 2);
        }
        return ::write(fd, data, size);
    };
}

// Names in folder that the writer's temporary files have (".zv-*.tmp").
inline int TemporaryFilesIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".zv-") || name.ends_with(".tmp")) ++count;
    }
    return count;
}

}  // namespace zorvik::test
