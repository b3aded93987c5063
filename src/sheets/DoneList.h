#pragma once
// Lines of the output-done list.
#include <string>

namespace zorvik {

// The bare file name of a sheet, followed by "... failed" when it was not written.
std::string DoneListLine(const std::string& sheetFileName, bool written);

}  // namespace zorvik
