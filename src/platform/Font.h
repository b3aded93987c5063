// SPDX-License-Identifier: MIT
#pragma once
// A font description as the windows and the sheet engine hold it. Text is UTF-8.
#include <string>

#include "platform/Color.h"

namespace zorvik {

struct Font {
    std::string name = "sans-serif";  // family name, looked up through fontconfig
    int height = 11;                  // character (em) height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    TColor color = clWindowText;
    int charset = 1;  // kept for the settings a caller may show; text is always UTF-8

    friend bool operator==(const Font&, const Font&) = default;
};

// The caption's default font: a Japanese gothic face at 12 pixels.
Font DefaultCaptionFont();
// The default canvas font, used for the file-name labels: sans-serif at 11 pixels.
Font DefaultLabelFont();

}  // namespace zorvik
