#pragma once
// Writing a whole file so that a failure never leaves a partial file behind.
#include <cstdint>
#include <span>
#include <string>

namespace zorvik {

// Writes bytes to a new temporary file in the folder of fileName, then renames it over fileName
// (replacing an existing file). True when written; false on any failure, in which case the
// temporary file is removed and fileName is left as it was. Never throws.
bool WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes) noexcept;

}  // namespace zorvik
