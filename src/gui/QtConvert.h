// SPDX-License-Identifier: MIT
#pragma once
// Conversions between the platform's colour and font values and Qt's.
#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "platform/Color.h"
#include "platform/Font.h"

namespace zorvik {

// System colours are resolved to their fixed desktop colour first.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

QFont ToQFont(const Font& font);
// Keeps what Qt's font has no notion of (the character set) from base.
Font FromQFont(const QFont& qfont, const QColor& color, const Font& base);

inline QString QStr(const std::string& text) { return QString::fromStdString(text); }
inline std::string StdStr(const QString& text) { return text.toStdString(); }

// A text shown from bytes and read back: the bytes themselves while the text is what they showed
// (a name that is not UTF-8 shows with U+FFFD in place of its bad bytes, which must not become
// another name), else the text as the user changed it.
inline std::string KeptBytes(const QString& shown, const std::string& bytes) {
    return QStr(bytes) == shown ? bytes : StdStr(shown);
}

}  // namespace zorvik
