// SPDX-License-Identifier: MIT
#pragma once
// Small UTF-8 helpers shared by the path and text code. Invalid sequences are reported as such,
// one byte at a time, so callers can pass stray bytes through unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik {

struct Utf8Char {
    char32_t code = 0;
    size_t length = 1;   // bytes taken, at least 1
    bool valid = false;  // false: a stray byte; code then holds U+FFFD
};

// Decodes the character that starts at byte i (i < text.size()).
Utf8Char NextUtf8Char(std::string_view text, size_t i);
// All characters of the text; stray bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zorvik
