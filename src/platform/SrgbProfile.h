// SPDX-License-Identifier: MIT
#pragma once
// The sRGB colour profile the program tags its JPEG sheets with: a small ICC display profile
// (version 2.1, under 1 KB) of the sRGB primaries adapted to D50 and the sRGB tone curve as a
// 256-entry table, which every colour-managed viewer reads. Its bytes never change, so equal
// sheets are equal files.
#include <cstdint>
#include <span>

namespace zorvik {

// The profile's bytes (built once, on first use).
std::span<const uint8_t> SrgbIccProfile();

// Whether profile is byte for byte the profile above: a picture that carries it is already in
// sRGB.
bool IsOwnSrgbProfile(std::span<const uint8_t> profile);

}  // namespace zorvik
