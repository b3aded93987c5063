// SPDX-License-Identifier: MIT
// List files (zorvik-cli --list) and clipboard text: one name per line, read as comma text.
// The first byte chooses the automatic prefix; the rest is the text.
#include <string_view>

#include "FuzzTargets.h"
#include "picturelist/ListCommands.h"
#include "picturelist/PictureList.h"
#include "platform/StringList.h"

namespace zorvik::fuzz {

int FuzzList(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool autoPrefix = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TPictureList list;
    AddFromClipboardText(list, text, autoPrefix);
    AddFromClipboardText(list, JoinLines(TextFileLines(text)), autoPrefix);
    return 0;
}

}  // namespace zorvik::fuzz
