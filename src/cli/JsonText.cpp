// SPDX-License-Identifier: MIT
#include "cli/JsonText.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace zorvik::cli {

// Walks the text one UTF-8 character at a time: quotes, backslashes and control codes are escaped,
// the other valid characters copied byte for byte.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = NextUtf8Char(text, i);
        if (!c.valid) {
            AppendUtf8(out, 0xFFFD);
        } else if (c.code == '"' || c.code == '\\') {
            out += '\\';
            out += static_cast<char>(c.code);
        } else if (c.code < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c.code));
            out += escaped;
        } else {
            out.append(text.substr(i, c.length));
        }
        i += c.length;
    }
    return out + "\"";
}

}  // namespace zorvik::cli
