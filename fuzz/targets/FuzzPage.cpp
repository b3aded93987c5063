// SPDX-License-Identifier: MIT
// A page read back by LinkNextPages: its lines, and the Back link of each line (the walk looks
// on the third line from the end). A link that is taken must be a bare name in the same folder.
#include <cstdlib>
#include <string_view>

#include "FuzzTargets.h"
#include "platform/Errors.h"
#include "platform/StringList.h"
#include "sheets/HtmlPage.h"

namespace zorvik::fuzz {

int FuzzPage(const uint8_t* data, size_t size) {
    const StringList html =
        TextFileLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& line : html) {
        try {
            const std::string target = BackLinkTarget(line);
            if (target.empty() || target.find('/') != std::string::npos || target == "." ||
                target == "..")
                std::abort();
        } catch (const EFileError&) {
        }
    }
    return 0;
}

}  // namespace zorvik::fuzz
