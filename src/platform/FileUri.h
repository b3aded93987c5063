// SPDX-License-Identifier: MIT
#pragma once
// File names written as file:// URIs, as file managers put them on the clipboard.
#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

// The local file name of a file URI: "file:///path" or "file://localhost/path" (the scheme and
// the host in any letter case), percent escapes decoded. None for anything else: another scheme,
// another host (a file on some other machine), a bad escape, a decoded NUL byte, or a query or
// fragment part (a name's own '?' and '#' are escaped in a file URI).
std::optional<std::string> LocalFileFromUri(std::string_view uri);

}  // namespace zorvik
