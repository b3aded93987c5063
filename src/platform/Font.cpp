// SPDX-License-Identifier: MIT
#include "platform/Font.h"

namespace zorvik {

Font DefaultCaptionFont() {
    Font font;
    // The text engine maps this Windows family to an installed Japanese gothic face.
    font.name = "ＭＳ Ｐゴシック";
    font.height = 12;
    font.charset = 128;  // the Japanese character set number the settings file keeps
    return font;
}

Font DefaultLabelFont() { return Font{}; }

}  // namespace zorvik
