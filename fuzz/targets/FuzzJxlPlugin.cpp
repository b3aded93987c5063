// SPDX-License-Identifier: MIT
// The jxl plug-in's format, driven as its entry points drive it (see PluginFuzzing.h).
#include "FuzzTargets.h"
#include "PluginFuzzing.h"

namespace zorvik::fuzz {

int FuzzJxlPlugin(const uint8_t* data, size_t size) {
    return FuzzPluginFormat(spi::kJxlFormat, "a.jxl", data, size);
}

}  // namespace zorvik::fuzz
