// SPDX-License-Identifier: MIT
#pragma once
// The one writer of every file the program makes (sheets, pages, the settings file). The bytes
// go to a new temporary file with a short name in the target folder (flushed to disk when they
// replace an existing file), and the file is then moved to its final name in one step. A failure at
// any point leaves neither a partial file nor a changed old one, and a symbolic link at the final
// name is never followed: the link itself is replaced or counts as a taken name.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zorvik {

enum class TFileWriteMode {
    // The file takes the final name, replacing whatever entry had it (a symbolic link is
    // replaced itself). For files that are rewritten: pages and the settings file.
    Replace,
    // The file takes the final name only when no entry has it; a taken name is left alone. For
    // new sheets, so that two runs into one folder never overwrite each other.
    Claim,
};

enum class TFileWriteResult {
    Written,
    NameTaken,  // Claim only: some entry (a file, folder or link) already has the name
    Failed,     // nothing written (no folder, no permission, disk full, name too long, ...)
};

// Writes bytes as fileName. On Failed, errorNumber (when given) receives the errno of the step
// that failed. Never throws.
TFileWriteResult WriteFileSafely(const std::string& fileName, std::span<const uint8_t> bytes,
                                 TFileWriteMode mode, int* errorNumber = nullptr) noexcept;

// Replace mode: true when written.
bool WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes) noexcept;

// Tests only: the function that writes bytes to the temporary file, ::write when empty. Lets a
// test act out a full disk or a slow one. Set it while no file is being written.
using TWriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;
void SetWriteFunctionForTesting(TWriteFunction write);

}  // namespace zorvik
