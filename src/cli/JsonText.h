// SPDX-License-Identifier: MIT
#pragma once
// Pieces of the JSON summaries zorvik-cli prints with --json.
#include <string>
#include <string_view>

namespace zorvik::cli {

// text as a JSON string literal, quotes included. Names are UTF-8 bytes; a byte that is not part
// of a valid UTF-8 character becomes U+FFFD, so the summary is always valid JSON.
std::string JsonString(std::string_view text);

}  // namespace zorvik::cli
