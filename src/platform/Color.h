// SPDX-License-Identifier: MIT
#pragma once
// Colour values: a 32-bit integer with red in bits 0..7, green in 8..15 and blue in 16..23.
// Values with the top bit set name system colours; 0x01nnnnnn names palette entry nnnnnn; -1 is
// "no colour".
#include <cstdint>

namespace zorvik {

using TColor = int32_t;

inline constexpr TColor clNone = -1;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
// System colours (top bit set, low byte the system colour index).
inline constexpr TColor clScrollBar = static_cast<TColor>(0x80000000u);
inline constexpr TColor clBackground = static_cast<TColor>(0x80000001u);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

constexpr bool IsSystemColor(TColor c) { return c < 0 && c != clNone; }
constexpr bool IsPaletteIndexColor(TColor c) { return (static_cast<uint32_t>(c) >> 24) == 0x01; }
constexpr TColor PaletteIndexColor(int index) {
    return static_cast<TColor>(0x01000000 | (index & 0xFFFFFF));
}
constexpr int PaletteIndexOf(TColor c) { return c & 0xFFFFFF; }

// Resolves a colour value to plain RGB (red low byte, top byte 0): system colours map to fixed
// desktop colours, clNone to black, a palette-index colour to its index bits (callers that hold
// a palette resolve those themselves).
TColor ColorToRGB(TColor c);

}  // namespace zorvik
