// SPDX-License-Identifier: MIT
#include "sheets/DoneList.h"

#include "platform/Paths.h"

namespace zorvik {

// Builds one list line from a sheet's path and marks only failures, so a plain name means success.
std::string DoneListLine(const std::string& sheetFileName, bool written) {
    std::string line = ExtractFileName(sheetFileName);
    if (!written) line += "... failed";
    return line;
}

}  // namespace zorvik
