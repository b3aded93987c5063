// SPDX-License-Identifier: MIT
#pragma once
// How the sheet engine reads a picture: injected, so that the GUI can bind its Susie host and
// tests can feed generated pictures.
#include <functional>
#include <string>

#include "platform/Bitmap.h"

namespace zorvik {

// Reads fileName into target; returns true on FAILURE, leaving target empty.
using PictureLoader = std::function<bool(Bitmap& target, const std::string& fileName)>;

// LoadPicture of the reading layer with the built-in readers (no Susie host).
PictureLoader BuiltInPictureLoader();

}  // namespace zorvik
