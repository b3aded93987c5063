#pragma once
// Reading a whole file into memory, for the text-file and picture readers of this layer.
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

// The file's bytes; throws EFileError when it cannot be opened or read (folders included).
std::vector<uint8_t> ReadWholeFile(const std::string& fileName);

}  // namespace zorvik
