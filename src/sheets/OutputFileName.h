// SPDX-License-Identifier: MIT
#pragma once
// Names of the sheet files: folder + prefix + "-" + a counter of at least five digits + the
// format's extension (".jpg", ".png").
#include <functional>
#include <string>

#include "sheets/SheetOptions.h"

namespace zorvik {

using FileExistsFunction = std::function<bool(const std::string&)>;

// Sheet numbers run from 0 to kSheetNumberLimit - 1; a folder holding all of them has no free
// name left (rather than a search that would go on towards 2^31).
inline constexpr int kSheetNumberLimit = 1000000;

// The name of sheet counter n: folder, a '/' unless the folder ends with one, the prefix (any
// '/' in it turned into '_', so that no sheet lands outside the folder), "-%5.5d" and the
// format's extension. Throws Exception (a range error) when the folder is empty, and when the
// folder or prefix holds a NUL character.
std::string SheetFileName(const std::string& folder, const std::string& prefix, int n,
                          TSheetFormat format = TSheetFormat::Jpeg);

// The first sheet name of format, counting from 0, whose number no sheet of any format takes
// (exists() false for the ".jpg" and the ".png" name), so that runs in different formats into
// one folder never share a number. With withPage, the number is free only when the sheet's page
// name (PageFileName) is free too, so that a run never replaces a page of another sheet nor
// meets a folder where its page goes. Throws Exception when the folder is empty or every number
// below kSheetNumberLimit is taken.
std::string OutputFileName(const std::string& folder, const std::string& prefix,
                           const FileExistsFunction& exists, bool withPage = false,
                           TSheetFormat format = TSheetFormat::Jpeg);
// True when any entry has the name: a file, a folder, or a symbolic link (even one that leads
// nowhere), since none of them can be claimed for a new sheet.
bool SheetNameTaken(const std::string& name);
// The same over the file system (SheetNameTaken), the sheet name alone.
std::string OutputFileName(const std::string& folder, const std::string& prefix);

}  // namespace zorvik
