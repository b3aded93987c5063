// SPDX-License-Identifier: MIT
#pragma once
// How the sheet engine reads a picture: injected, so that the front ends can bind their reading
// world and tests can feed generated pictures.
#include <functional>
#include <string>

#include "platform/Sampling.h"
#include "reading/PictureRead.h"

namespace zorvik {

// Reads fileName as request asks (see TSampling): the picture (as drawn when a draw size is
// asked for) with its full size, or why it could not be read. Called from the reading-ahead
// threads, several at once: it must be safe for that, and it reports every failure in its
// result rather than throwing.
using PictureLoader =
    std::function<TPictureRead(const std::string& fileName, const TSampling& request)>;

// ReadPicture of the reading layer with the built-in readers (no Susie host).
PictureLoader BuiltInPictureLoader();

}  // namespace zorvik
