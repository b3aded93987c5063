// SPDX-License-Identifier: MIT
#pragma once
// Shows a platform bitmap in Qt: a copy as a 24-bit QImage.
#include <QImage>

#include "platform/Bitmap.h"

namespace zorvik {

// Any pixel format; palette bitmaps are resolved. An empty bitmap gives a null image.
QImage BitmapToQImage(const Bitmap& bitmap);

}  // namespace zorvik
