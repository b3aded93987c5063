// SPDX-License-Identifier: MIT
#include "sheets/PictureLoader.h"

#include "reading/LoadPicture.h"

namespace zorvik {

// Binds ReadPicture into a loader that captures nothing, so reading threads share no state through
// it.
PictureLoader BuiltInPictureLoader() {
    return [](const std::string& fileName, const TSampling& request) {
        return ReadPicture(fileName, nullptr, request);
    };
}

}  // namespace zorvik
