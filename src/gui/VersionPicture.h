// SPDX-License-Identifier: MIT
#pragma once
// The about box's 299 x 168 picture: a small contact sheet with the version and rights text.
#include <QImage>
#include <QString>

namespace zorvik {

QImage MakeVersionPicture();

// The version line shown in the about box, such as "Zorvik 1.0.0".
QString VersionText();

}  // namespace zorvik
