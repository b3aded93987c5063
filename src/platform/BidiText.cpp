// SPDX-License-Identifier: MIT
#include "platform/BidiText.h"

#include <fribidi.h>

#include <algorithm>
#include <numeric>

namespace zorvik {

// Turns text into its drawing order in two steps: BidiLevels asks FriBidi for one embedding level
// per character, and VisualRunOrder takes one level per run and reorders the run indexes. Grouping
// neighbouring characters of equal level into runs is left to the caller. Empty input gives an
// empty result from both, and the two functions share no state.
std::vector<uint8_t> BidiLevels(std::u32string_view text) {
    std::vector<uint8_t> levels(text.size(), 0);
    if (text.empty()) return levels;
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> bidiLevels(text.size());
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // 0 means failure (out of memory inside FriBidi): the text then stays left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            bidiLevels.data()) == 0)
        return levels;
    std::transform(bidiLevels.begin(), bidiLevels.end(), levels.begin(),
                   [](FriBidiLevel l) { return static_cast<uint8_t>(l); });
    return levels;
}

std::vector<size_t> VisualRunOrder(const std::vector<uint8_t>& runLevels) {
    std::vector<size_t> order(runLevels.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (runLevels.empty()) return order;
    const uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
    // Starts one above the highest level, so a list with no odd level never enters the loop below
    // and keeps logical order. Levels 0,1,2,1,0 give highest 2 and lowest odd 1: level 2 reverses
    // a single run, then level 1 reverses positions 1 to 3, giving the order 0,3,2,1,4.
    uint8_t lowestOdd = highest + 1;
    for (uint8_t level : runLevels)
        if (level % 2 == 1) lowestOdd = std::min(lowestOdd, level);
    // From the highest level down to the lowest odd one, reverse every stretch of runs at that
    // level or higher.
    for (int level = highest; level >= lowestOdd; --level) {
        for (size_t i = 0; i < order.size();) {
            if (runLevels[order[i]] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < order.size() && runLevels[order[end]] >= level) ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return order;
}

}  // namespace zorvik
