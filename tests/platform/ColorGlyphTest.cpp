// SPDX-License-Identifier: MIT
// Colour emoji from a font of bitmap strikes (Debian's fonts-noto-color-emoji): drawn in colour at
// the size of the text around them, and nothing painted outside the text's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Canvas.h"
#include "platform/TextRenderer.h"

namespace zorvik {
namespace {

const TColor kGrey = RGBColor(128, 128, 128);
// 🎉 and 🐱, each between Latin letters.
const std::string kPartyText = "party \xF0\x9F\x8E\x89 cat \xF0\x9F\x90\xB1.jpg";
const std::string kPopper = "\xF0\x9F\x8E\x89";

bool HaveColorEmojiFont() {
    Font font;
    font.name = "Noto Color Emoji";
    return ResolvedFontFile(font).find("NotoColorEmoji") != std::string::npos;
}

TEST(ColorGlyphs, EmojiAreDrawnInColourAtTheTextSizeInsideTheTextBox) {
    if (!HaveColorEmojiFont()) GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji)";
    Font caption = DefaultCaptionFont();
    caption.height = 40;
    caption.color = clBlack;
    const Font fonts[] = {DefaultLabelFont(), DefaultCaptionFont(), caption};
    for (const Font& font : fonts) {
        SCOPED_TRACE(font.name + " at " + std::to_string(font.height));
        Bitmap b(400, 200);
        Canvas canvas(b);
        canvas.brushColor = kGrey;
        canvas.FillRect({0, 0, 400, 200});
        canvas.font = font;
        const TextSize size = canvas.TextExtent(kPartyText);
        // The emoji take the text's height and about an em of width, not their strike's size.
        EXPECT_EQ(size.cy, canvas.TextExtent("party").cy);
        const int popper = canvas.TextExtent(kPopper).cx;
        EXPECT_GE(popper, font.height / 2);
        EXPECT_LE(popper, 2 * font.height);

        const int x = 30;
        const int y = 50;
        canvas.brushColor = clWhite;
        canvas.TextOut(x, y, kPartyText);
        int colored = 0;
        for (int py = 0; py < 200; ++py) {
            for (int px = 0; px < 400; ++px) {
                const TColor c = b.PixelColor(px, py);
                const bool inBox = px >= x && px < x + size.cx && py >= y && py < y + size.cy;
                if (!inBox) {
                    ASSERT_EQ(c, kGrey) << "painted outside the box at " << px << "," << py;
                    continue;
                }
                const int r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
                if (std::max({r, g, bl}) - std::min({r, g, bl}) > 80) ++colored;
            }
        }
        // The black text alone would leave only greys.
        EXPECT_GT(colored, font.height) << "the emoji are not in colour";
    }
}

}  // namespace
}  // namespace zorvik
