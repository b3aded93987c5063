// SPDX-License-Identifier: MIT
// Shortening a label to a width: where it is cut (by a measure of one pixel per byte, so the
// cases can be read off), that it never splits a character, and, measured in real fonts, that
// the result fits for Latin, CJK, Arabic and emoji names.
#include "platform/LabelElision.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/TextRenderer.h"

namespace zorvik {
namespace {

int BytesWide(std::string_view text) { return static_cast<int>(text.size()); }

TEST(LabelElision, CutsTheMiddleAndKeepsTheExtension) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    // "…" is 3 bytes wide under this measure.
    const Case cases[] = {
        // A text that fits is given back as it is, also exactly at the width.
        {"a.jpg", 5, "a.jpg"},
        {"short.jpg", 40, "short.jpg"},
        // The start and the end share what is kept; the end holds the whole extension.
        {"IMG_20240101_123456_0042.jpg", 19,
         "IMG_2024\xE2\x80\xA6"
         "0042.jpg"},
        {"IMG_20240101_123456_0042.jpg", 27,
         "IMG_20240101\xE2\x80\xA6"
         "456_0042.jpg"},
        // Too narrow for half of it: the extension still stays whole, the start gets the rest.
        {"IMG_20240101_123456_0042.jpg", 9,
         "IM\xE2\x80\xA6"
         ".jpg"},
        {"IMG_20240101_123456_0042.jpg", 7,
         "\xE2\x80\xA6"
         ".jpg"},
        // Narrower than the extension: it goes too.
        {"IMG_20240101_123456_0042.jpg", 5,
         "\xE2\x80\xA6"
         "pg"},
        {"IMG_20240101_123456_0042.jpg", 3, "\xE2\x80\xA6"},
        // Not even the ellipsis fits: nothing.
        {"IMG_20240101_123456_0042.jpg", 2, ""},
        // No extension, a leading dot, a dot with blanks after it or a very long "extension":
        // plain middle elision.
        {"abcdefghijklmnop", 9, "abc\xE2\x80\xA6nop"},
        {".bash_history_of_the_day", 9,
         ".ba\xE2\x80\xA6"
         "day"},
        {"Scan 3. Final version", 11,
         "Scan\xE2\x80\xA6"
         "sion"},
        {"a.abcdefghijklmnopqrstuvwxyz", 9, "a.a\xE2\x80\xA6xyz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElideMiddle(c.text, c.width, BytesWide), c.expected)
            << c.text << " in " << c.width;
}

TEST(LabelElision, NeverSplitsACharacter) {
    // Each name is cut to every width from nothing to whole; every result must consist of whole
    // pieces of the name: characters with their marks, emoji sequences, flags.
    struct Case {
        std::string what;
        std::string start;  // repeated, then ".jpg"
    };
    const Case cases[] = {
        {"decomposed accents", "e\xCC\x81"},  // e + U+0301
        {"a family emoji",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"a waving hand, dark skin tone", "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBF"},
        {"a flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"},  // J P
        {"a heart with its emoji selector", "\xE2\x9D\xA4\xEF\xB8\x8F"},
        {"Devanagari with a vowel sign", "\xE0\xA4\x95\xE0\xA4\xBF"},  // ki
    };
    for (const Case& c : cases) {
        std::string name;
        for (int i = 0; i < 7; ++i) name += c.start;
        name += ".jpg";
        for (int width = 0; width <= BytesWide(name); ++width) {
            const std::string out = ElideMiddle(name, width, BytesWide);
            EXPECT_LE(BytesWide(out), width) << c.what;
            const size_t dots = out.find(kEllipsis);
            if (out == name || out.empty()) continue;
            ASSERT_NE(dots, std::string::npos) << c.what << " at " << width;
            // Head and tail are made of whole pieces (the tail may start inside ".jpg").
            const std::string head = out.substr(0, dots);
            std::string tail = out.substr(dots + kEllipsis.size());
            EXPECT_EQ(head.size() % c.start.size(), 0u) << c.what << " at " << width;
            const size_t extension = std::min<size_t>(tail.size(), 4);
            tail.resize(tail.size() - extension);
            EXPECT_EQ(tail.size() % c.start.size(), 0u) << c.what << " at " << width;
        }
    }
}

TEST(LabelElision, FitsMeasuredInTheLabelFontForEveryScript) {
    const Font font = DefaultLabelFont();
    const std::string names[] = {
        "IMG_20240101_123456_0042_holiday_at_the_sea.jpg",
        // 北海道の夏休みの写真です
        "\xE5\x8C\x97\xE6\xB5\xB7\xE9\x81\x93\xE3\x81\xAE\xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF"
        "\xE3\x81\xAE\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7\xE3\x81\x99.jpg",
        // صورة العائلة في الحديقة 2024
        "\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD8\xA6\xD9\x84\xD8\xA9"
        " \xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD8\xAD\xD8\xAF\xD9\x8A\xD9\x82\xD8\xA9 2024.jpg",
        // 🎉🎂 party 🥳🎈🎁 night
        "\xF0\x9F\x8E\x89\xF0\x9F\x8E\x82 party \xF0\x9F\xA5\xB3\xF0\x9F\x8E\x88\xF0\x9F\x8E\x81"
        " night.jpg",
    };
    for (const std::string& name : names) {
        const int whole = MeasureText(font, name).cx;
        for (const int width : {whole, whole - 1, 79, 60, 39}) {
            const std::string out = ElideMiddle(name, width, font);
            EXPECT_LE(MeasureText(font, out).cx, width) << name << " in " << width;
            if (width >= whole) {
                EXPECT_EQ(out, name);
                continue;
            }
            EXPECT_NE(out.find(kEllipsis), std::string::npos) << name << " in " << width;
            EXPECT_EQ(out.substr(out.size() - 4), ".jpg") << name << " in " << width;
            if (width >= 60) {
                EXPECT_EQ(out.substr(0, 2), name.substr(0, 2)) << name << " in " << width;
            }
        }
    }
}

}  // namespace
}  // namespace zorvik
