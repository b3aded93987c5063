#include "sheets/OutputFileName.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/Errors.h"
#include "platform/Paths.h"

namespace zorvik {

std::string SheetFileName(const std::string& folder, const std::string& prefix, int n) {
    if (folder.empty()) throw Exception("Range check error: empty output folder");
    std::string safePrefix = prefix;
    std::replace(safePrefix.begin(), safePrefix.end(), '/', '_');
    char counter[24];
    std::snprintf(counter, sizeof counter, "-%05d.jpg", n);
    return IncludeTrailingSlash(folder) + safePrefix + counter;
}

std::string OutputFileName(const std::string& folder, const std::string& prefix,
                           const FileExistsFunction& exists) {
    for (int n = 0; n < std::numeric_limits<int>::max(); ++n) {
        std::string name = SheetFileName(folder, prefix, n);
        if (!exists(name)) return name;
    }
    throw Exception("No free sheet file name in " + folder);
}

std::string OutputFileName(const std::string& folder, const std::string& prefix) {
    return OutputFileName(folder, prefix, [](const std::string& name) { return FileExists(name); });
}

}  // namespace zorvik
