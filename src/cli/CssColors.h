// SPDX-License-Identifier: MIT
#pragma once
// The colour names users know from CSS ("white", "steelblue", ...).
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvik::cli {

// 0xRRGGBB of a CSS colour name given in lower case; nullopt for an unknown name.
std::optional<uint32_t> CssColorRgb(std::string_view lowerName);

}  // namespace zorvik::cli
