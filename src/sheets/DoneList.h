// SPDX-License-Identifier: MIT
#pragma once
// Lines of the output-done list.
#include <string>

namespace zorvik {

// The bare file name of a sheet, followed by "... failed" when it was not written.
std::string DoneListLine(const std::string& sheetFileName, bool written);

// The last line of the list of a run the user stopped: the sheets above it were written.
inline constexpr const char* kDoneListStoppedLine = "Stopped by the user.";

}  // namespace zorvik
