// SPDX-License-Identifier: MIT
#include "gui/QtConvert.h"

namespace zorvik {

// Carries colours and fonts over to Qt's types and back, by value. Only red, green and blue cross,
// so a colour's alpha is lost on the way back from Qt. Font heights are pixels in both directions.
QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    return RGBColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                    static_cast<uint8_t>(color.blue()));
}

QFont ToQFont(const Font& font) {
    QFont q(QStr(font.name));
    // Qt refuses a pixel size of zero or less, so such heights become 1.
    q.setPixelSize(font.height > 0 ? font.height : 1);
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    return q;
}

// A font of 10 points has pixelSize() -1, so its height is 13.33 + 0.5, cut to 13.
Font FromQFont(const QFont& qfont, const QColor& color, const Font& base) {
    Font f = base;
    f.name = StdStr(qfont.family());
    // A font picked by point size has no pixel size; convert at the usual 96 dots per inch.
    f.height = qfont.pixelSize() > 0 ? qfont.pixelSize()
                                     : static_cast<int>(qfont.pointSizeF() * 96.0 / 72.0 + 0.5);
    f.bold = qfont.bold();
    f.italic = qfont.italic();
    f.underline = qfont.underline();
    f.strikeOut = qfont.strikeOut();
    f.color = FromQColor(color);
    return f;
}

}  // namespace zorvik
