// SPDX-License-Identifier: MIT
#pragma once
// Links from the output folder to a picture.
#include <string>

namespace zorvik {

// The file name as seen from the folder, with '/' separators: both are made absolute against
// the working folder and their "." and ".." segments resolved, then the file is reached by
// "../" steps from the folder ("/out/sheets", "/out/pics/a.jpg" gives "../pics/a.jpg"). Throws
// Exception (a range error) when either argument is empty.
std::string RelativePath(const std::string& folder, const std::string& file);

}  // namespace zorvik
