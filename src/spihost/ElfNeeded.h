// SPDX-License-Identifier: MIT
#pragma once
// The shared libraries a plug-in file names as needed (its DT_NEEDED entries), read from the
// file's bytes without loading it, so that the trusted ones can be loaded before the helper
// closes itself in (TrustedLibraries.h).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorvik::spihelper {

// The needed libraries of a 64-bit little-endian ELF shared object of this machine's kind, in
// their order, each a plain file name (an entry with a '/' is left out). Empty for any other
// file, or when a header, table or offset is out of the file's bounds: dlopen then judges it.
std::vector<std::string> NeededLibraries(int fd);
std::vector<std::string> NeededLibraries(std::span<const uint8_t> bytes);

}  // namespace zorvik::spihelper
