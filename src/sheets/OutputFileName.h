#pragma once
// Names of the sheet files: folder + prefix + "-" + a counter of at least five digits + ".jpg".
#include <functional>
#include <string>

namespace zorvik {

using FileExistsFunction = std::function<bool(const std::string&)>;

// The name of sheet counter n: folder, a '/' unless the folder ends with one, the prefix (any
// '/' in it turned into '_', so that no sheet lands outside the folder) and "-%5.5d.jpg".
// Throws Exception (a range error) when the folder is empty.
std::string SheetFileName(const std::string& folder, const std::string& prefix, int n);

// The first sheet name, counting from 0, for which exists() is false. Only the ".jpg" name is
// tested. Throws Exception when the folder is empty.
std::string OutputFileName(const std::string& folder, const std::string& prefix,
                           const FileExistsFunction& exists);
// The same over the file system.
std::string OutputFileName(const std::string& folder, const std::string& prefix);

}  // namespace zorvik
