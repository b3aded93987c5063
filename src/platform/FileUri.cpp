// SPDX-License-Identifier: MIT
#include "platform/FileUri.h"

#include "platform/AsciiCase.h"

namespace zorvik {

namespace {

// Turns a file URI into a path in one pass, returning nullopt at the first part that does not fit.
// Scheme, host and the ban on '?' and '#' are checked on the raw text before escapes are decoded,
// so "%23" still yields a '#' in the name. HexValue reports a bad digit as -1, which the decoding
// loop tests before using the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> LocalFileFromUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size() || AsciiLower(uri.substr(0, scheme.size())) != scheme)
        return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && AsciiLower(host) != "localhost") return std::nullopt;
    const std::string_view path = rest.substr(slash);
    if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    std::string name;
    name.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            name += path[i];
            continue;
        }
        // Both digits must lie inside the path: in "/a%4" the '%' is at 2 and i + 2 equals the
        // size 4, so it is refused.
        if (i + 2 >= path.size()) return std::nullopt;
        const int high = HexValue(path[i + 1]);
        const int low = HexValue(path[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        // One byte per escape: "%E3" gives 14 * 16 + 3 = 227, so a UTF-8 character is put together
        // from several escapes.
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

}  // namespace zorvik
