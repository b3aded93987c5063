// SPDX-License-Identifier: MIT
#pragma once
// Bidirectional text: the embedding level of every character (FriBidi, the Unicode bidirectional
// algorithm) and the visual order of runs, so that right-to-left scripts and numbers inside them
// are drawn in the order a reader expects.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorvik {

// The embedding level of each character of text (UTF-32). The paragraph direction comes from the
// first strong character (left to right when there is none). Even levels run left to right, odd
// levels right to left.
std::vector<uint8_t> BidiLevels(std::u32string_view text);

// The order, from left to right, in which runs of the given levels (in logical order, one level
// per run) are drawn.
std::vector<size_t> VisualRunOrder(const std::vector<uint8_t>& runLevels);

}  // namespace zorvik
