// SPDX-License-Identifier: MIT
#pragma once
// The one routine through which the program reads a picture file, and the designed loader over
// it.
#include <string>

#include "platform/Bitmap.h"
#include "platform/Sampling.h"
#include "reading/PictureRead.h"

namespace zorvik {

class TSpiload;

// Reads fileName as request asks (whole or as drawn, shown as its look says). susie == nullptr:
// the built-in world (the extension picks the JPEG, PNG or BMP reader); otherwise the plug-in
// world (the host reads BMP files, its plug-ins everything else). Never throws: every failure,
// whatever raised it, is the result's reason. Safe from several threads at once. A file that
// yields no picture at all (a PNG that ends before its image) is a failure too.
TPictureRead ReadPicture(const std::string& fileName, TSpiload* susie, const TSampling& request);

// True when the built-in world reads fileName, by its extension (JPEG, PNG or BMP; letter case
// ignored).
bool IsBuiltInPictureName(const std::string& fileName);

// The designed loader: reads the whole picture, as stored, into target; returns true on FAILURE
// (target then empty, reason receiving why when given).
bool LoadPicture(Bitmap& target, const std::string& fileName, TSpiload* susie = nullptr,
                 std::string* reason = nullptr);

}  // namespace zorvik
