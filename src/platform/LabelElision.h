// SPDX-License-Identifier: MIT
#pragma once
// Fitting a line of text into a width: a text wider than the width loses characters from its
// middle, which a "…" stands for, so that both its start and its end stay readable; a file
// name keeps its whole extension (IMG_20240101_123456_0042.jpg in a narrow cell reads
// IMG_2024…0042.jpg). The text is cut in logical order, between whole characters (a base
// character keeps its marks, an emoji sequence stays whole), and each candidate is measured as
// it is drawn (shaped, in bidirectional order), so the result fits whatever the script.
#include <functional>
#include <string>
#include <string_view>

#include "platform/Font.h"

namespace zorvik {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The width a text takes when drawn, in pixels.
using TextMeasure = std::function<int(std::string_view text)>;

// text itself when measure(text) <= width; otherwise the longest middle-shortened text that
// fits (its extension kept whole while anything of the name before it fits too); empty when not
// even the "…" fits.
std::string ElideMiddle(std::string_view text, int width, const TextMeasure& measure);

// ElideMiddle measured in font (the shaped advance, as Canvas::TextExtent gives it).
std::string ElideMiddle(std::string_view text, int width, const Font& font);

}  // namespace zorvik
