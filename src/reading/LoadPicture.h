// SPDX-License-Identifier: MIT
#pragma once
// The one routine through which the program reads a picture file into a bitmap.
#include <string>

#include "platform/Bitmap.h"

namespace zorvik {

class TSpiload;

// Reads fileName into target; returns true on FAILURE (target then empty). reason, when given,
// receives the reader's message on failure. susie == nullptr: the built-in world.
bool LoadPicture(Bitmap& target, const std::string& fileName, TSpiload* susie = nullptr,
                 std::string* reason = nullptr);

}  // namespace zorvik
