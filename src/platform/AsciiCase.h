// SPDX-License-Identifier: MIT
#pragma once
// Letter case of ASCII letters only: every other byte, UTF-8 bytes included, stays as it is.
// For extension tests, keywords and flag values, where only ASCII letters may differ in case.
#include <string>
#include <string_view>

namespace zorvik {

constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}
inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

}  // namespace zorvik
