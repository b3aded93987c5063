// SPDX-License-Identifier: MIT
// The raw plug-in's format, driven as its entry points drive it (see PluginFuzzing.h).
#include "FuzzTargets.h"
#include "PluginFuzzing.h"

namespace zorvik::fuzz {

int FuzzRawPlugin(const uint8_t* data, size_t size) {
    return FuzzPluginFormat(spi::kRawFormat, "a.dng", data, size);
}

}  // namespace zorvik::fuzz
