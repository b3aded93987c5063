// SPDX-License-Identifier: MIT
// The heif plug-in's format, driven as its entry points drive it (see PluginFuzzing.h).
#include "FuzzTargets.h"
#include "PluginFuzzing.h"

namespace zorvik::fuzz {

int FuzzHeifPlugin(const uint8_t* data, size_t size) {
    return FuzzPluginFormat(spi::kHeifFormat, "a.heic", data, size);
}

}  // namespace zorvik::fuzz
