// SPDX-License-Identifier: MIT
#pragma once
// The natural order of names, as people number their files: runs of digits compare by value, so
// "p2" comes before "p10"; the rest compares byte by byte.
#include <string_view>

namespace zorvik {

// Below 0, 0 or above 0 as a comes before, with or after b; leading zeros do not count, so
// "p01" and "p1" compare equal.
int NaturalCompare(std::string_view a, std::string_view b);

// A total order: names of equal value ("p01", "p1") go in byte order.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace zorvik
