// SPDX-License-Identifier: MIT
#include "platform/FileUri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zorvik {
namespace {

// Each row pairs a URI with the path it must yield, or nullopt where it must be refused. Scheme
// and host match in any letter case, and the host may be empty or localhost. Escapes are decoded
// once into raw bytes, so %25%3F becomes "%?", while a bare ? or #, a cut or non-hex escape and
// %00 each refuse the whole URI.
TEST(LocalFileFromUri, DecodesLocalFileUrisAndRefusesTheRest) {
    const struct {
        std::string uri;
        std::optional<std::string> file;
    } cases[] = {
        {"file:///home/me/a.jpg", "/home/me/a.jpg"},
        {"file://localhost/a%20b%2C%20c.jpg", "/a b, c.jpg"},
        {"FILE://LOCALHOST/x.png", "/x.png"},
        {"file:///%d8%b5%D9%88.jpg", "/\xD8\xB5\xD9\x88.jpg"},
        {"file:///100%25%3Fsure%23.jpg", "/100%?sure#.jpg"},
        {"file:///", "/"},
        {"file://server/share/a.jpg", std::nullopt},  // another machine's file
        {"https://example.org/a.jpg", std::nullopt},
        {"file:/a.jpg", std::nullopt},
        {"file://", std::nullopt},
        {"file:///a%2", std::nullopt},
        {"file:///a%zz.jpg", std::nullopt},
        {"file:///a%00.jpg", std::nullopt},
        {"file:///a.jpg?size=2", std::nullopt},
        {"file:///a.jpg#top", std::nullopt},
        {"/home/me/a.jpg", std::nullopt},
    };
    // Comparing whole optionals checks the refusal and the exact bytes of the path in one step.
    for (const auto& c : cases) EXPECT_EQ(LocalFileFromUri(c.uri), c.file) << c.uri;
}

}  // namespace
}  // namespace zorvik
