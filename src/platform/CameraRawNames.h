// SPDX-License-Identifier: MIT
#pragma once
// The file-name extensions of the camera raw formats we read. Most of them are TIFF files inside,
// so content alone cannot tell a raw from a TIFF picture: the raw plug-in claims files by these
// names, and the tag reader leaves them alone (the raw plug-in turns them upright itself, from
// the raw's own orientation).
#include <string_view>

namespace zorvik {

// The file mask of the raw plug-in: "*.dng;*.cr2;...".
inline constexpr std::string_view kCameraRawMasks =
    "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw";

// True when the name's extension (any letter case) is one of kCameraRawMasks.
bool IsCameraRawName(std::string_view fileName);

}  // namespace zorvik
