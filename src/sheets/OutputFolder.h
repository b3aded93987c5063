// SPDX-License-Identifier: MIT
#pragma once
// The output folder of a Make run, checked before any picture is read: a run that cannot write
// its sheets says so at once, not after decoding every picture. A missing folder is created with
// the folders above it, as mkdir -p does (zorvik-cli at once, zorvik when the user agrees).
#include <string>

namespace zorvik {

// Why sheets cannot be written into folder (the system's error text), empty when they can.
// missing is set when the folder does not exist yet and can be created: its nearest existing
// parent is a folder this process may write into.
std::string OutputFolderProblem(const std::string& folder, bool& missing);

// Creates folder and each missing folder above it, mode 0777 less the umask. The reason when
// that fails, empty when done.
std::string CreateOutputFolder(const std::string& folder);

}  // namespace zorvik
