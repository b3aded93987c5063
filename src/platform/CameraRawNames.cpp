// SPDX-License-Identifier: MIT
#include "platform/CameraRawNames.h"

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace zorvik {

// Tells raw files by name alone: the lower-cased extension becomes a mask such as "*.cr2" and is
// compared with the entries of the semicolon-separated list.
bool IsCameraRawName(std::string_view fileName) {
    const std::string ext = AsciiLower(ExtractFileExt(fileName));
    if (ext.size() < 2) return false;
    const std::string mask = "*" + ext;
    std::string_view masks = kCameraRawMasks;
    while (!masks.empty()) {
        const size_t end = masks.find(';');
        if (masks.substr(0, end) == mask) return true;
        // The last mask has no semicolon after it.
        if (end == std::string_view::npos) break;
        masks.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace zorvik
