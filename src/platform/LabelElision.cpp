// SPDX-License-Identifier: MIT
#include "platform/LabelElision.h"

#include <hb.h>

#include <algorithm>
#include <vector>

#include "platform/TextRenderer.h"
#include "platform/Utf8.h"

namespace zorvik {

namespace {

// Extensions longer than this (in bytes, after the dot) are taken for part of the name.
constexpr size_t kMaxExtensionBytes = 16;

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Whether c belongs to the character before it: marks, joiners, variation selectors, emoji
// skin-tone modifiers and tag characters (the parts of a flag sequence).
bool ExtendsPrevious(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F))
        return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// The byte offsets at which the text may be cut, from 0 to text.size(): between characters as a
// reader sees them (a close approximation of Unicode's grapheme clusters that covers marks,
// emoji sequences joined by U+200D and flags).
std::vector<size_t> CutPoints(std::string_view text) {
    std::vector<size_t> cuts{0};
    char32_t previous = 0;
    int regionalRun = 0;  // regional indicators in a row: pairs of them make one flag
    for (size_t i = 0; i < text.size();) {
        const Utf8Char ch = NextUtf8Char(text, i);
        bool joined = i > 0 && (ExtendsPrevious(ch.code) || previous == 0x200D);
        if (IsRegionalIndicator(ch.code)) {
            joined = joined || regionalRun % 2 == 1;
            ++regionalRun;
        } else {
            regionalRun = 0;
        }
        if (i > 0 && !joined) cuts.push_back(i);
        previous = ch.code;
        i += ch.length;
    }
    if (cuts.back() != text.size()) cuts.push_back(text.size());
    return cuts;
}

// How many characters at the end form the extension ".xyz" (none for a name that starts with
// its only dot, or whose last dot is followed by nothing, a blank or too many bytes).
size_t ExtensionCharacters(std::string_view text, const std::vector<size_t>& cuts) {
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size() ||
        text.size() - dot - 1 > kMaxExtensionBytes || text.find(' ', dot) != std::string_view::npos)
        return 0;
    const auto at = std::find(cuts.begin(), cuts.end(), dot);
    if (at == cuts.end()) return 0;  // the dot carries a mark: no extension
    return static_cast<size_t>(cuts.end() - at) - 1;
}

}  // namespace

std::string ElideMiddle(std::string_view text, int width, const TextMeasure& measure) {
    if (measure(text) <= width) return std::string(text);
    const std::vector<size_t> cuts = CutPoints(text);
    const size_t characters = cuts.size() - 1;
    const size_t extension = ExtensionCharacters(text, cuts);
    // kept characters -> the shortened text: the end takes half of them, or the whole extension
    // when that is more; the start takes the rest. Each part grows with kept, so the widths do.
    const auto shortened = [&](size_t kept) {
        const size_t tail = std::max(kept / 2, std::min(extension, kept));
        const size_t head = kept - tail;
        std::string out(text.substr(0, cuts[head]));
        out += kEllipsis;
        out += text.substr(cuts[characters - tail]);
        return out;
    };
    // The most characters kept that still fit; all of them would be the text itself.
    size_t fits = 0;
    size_t tooMany = characters;
    if (measure(shortened(0)) > width) return {};
    while (tooMany - fits > 1) {
        const size_t kept = fits + (tooMany - fits) / 2;
        if (measure(shortened(kept)) <= width) {
            fits = kept;
        } else {
            tooMany = kept;
        }
    }
    return shortened(fits);
}

std::string ElideMiddle(std::string_view text, int width, const Font& font) {
    return ElideMiddle(text, width,
                       [&font](std::string_view part) { return MeasureText(font, part).cx; });
}

}  // namespace zorvik
