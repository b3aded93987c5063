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

}  // namespace zorvik
