// SPDX-License-Identifier: MIT
#include "platform/Utf8.h"

namespace zorvik {

// Converts between UTF-8 bytes and code points, with no state kept between calls. Decoding a whole
// text repeats the single-character step, which takes just one byte on failure, so decoding
// resumes at the very next byte.
Utf8Char NextUtf8Char(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return {b0, 1, true};
    size_t len = 0;
    char32_t code = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        // min is the smallest code that needs this length: C0 80 yields 0, below 0x80, and is
        // refused as overlong.
        len = 2, code = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, code = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, code = b0 & 0x07, min = 0x10000;
    } else {
        return {0xFFFD, 1, false};
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > text.size()) return {0xFFFD, 1, false};
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, 1, false};
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not characters.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0xFFFD, 1, false};
    return {code, len, true};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each character takes at least one byte, so the byte count is enough capacity.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char ch = NextUtf8Char(text, i);
        out.push_back(ch.code);
        i += ch.length;
    }
    return out;
}

// c is not checked, so callers must keep it within U+10FFFF; U+20AC appends E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace zorvik
