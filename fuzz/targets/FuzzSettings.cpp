// SPDX-License-Identifier: MIT
// The settings file zorvik.cfg: its lines are read into the options and the window state, and
// what was read must write out as a settings file that reads back to the same values.
#include <cstdlib>
#include <string_view>

#include "FuzzTargets.h"
#include "app/Settings.h"
#include "platform/StringList.h"

namespace zorvik::fuzz {

int FuzzSettings(const uint8_t* data, size_t size) {
    const StringList lines =
        TextFileLines(std::string_view(reinterpret_cast<const char*>(data), size));
    TSheetOptions options;
    TSavedWindowState window;
    ApplySettingsLines(lines, options, window);
    const StringList written = SettingsLines(options, window);
    TSheetOptions again;
    TSavedWindowState againWindow;
    ApplySettingsLines(TextFileLines(JoinLines(written)), again, againWindow);
    if (SettingsLines(again, againWindow) != written) std::abort();
    return 0;
}

}  // namespace zorvik::fuzz
