#pragma once
// The about box's 299 x 168 picture: a small contact sheet with the version and rights text.
#include <QImage>

namespace zorvik {

QImage MakeVersionPicture();

}  // namespace zorvik
