// SPDX-License-Identifier: MIT
#include "sheets/PictureLoader.h"

#include "reading/LoadPicture.h"

namespace zorvik {

PictureLoader BuiltInPictureLoader() {
    return
        [](Bitmap& target, const std::string& fileName) { return LoadPicture(target, fileName); };
}

}  // namespace zorvik
