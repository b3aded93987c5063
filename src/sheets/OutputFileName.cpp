// SPDX-License-Identifier: MIT
#include "sheets/OutputFileName.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "sheets/HtmlPage.h"

namespace zorvik {

// Builds numbered sheet names and picks the lowest free number. OutputFileName takes one candidate
// after another from SheetFileName, starting at 0, and puts each to an existence test, which is
// SheetNameTaken in the short overload. A slash in the prefix becomes an underscore, so the sheet
// stays directly in the folder.
std::string SheetFileName(const std::string& folder, const std::string& prefix, int n,
                          TSheetFormat format) {
    if (folder.empty()) throw Exception("Range check error: empty output folder");
    // The name test and the write would see a name cut at the NUL: a different file.
    if (folder.find('\0') != std::string::npos || prefix.find('\0') != std::string::npos) {
        throw Exception("Output folder or prefix holds a NUL character");
    }
    std::string safePrefix = prefix;
    std::replace(safePrefix.begin(), safePrefix.end(), '/', '_');
    char counter[24];
    // Five digits are the minimum width: 7 gives "-00007", and a longer number is widened, not
    // cut.
    std::snprintf(counter, sizeof counter, "-%05d", n);
    return IncludeTrailingSlash(folder) + safePrefix + counter + SheetExtension(format);
}

std::string OutputFileName(const std::string& folder, const std::string& prefix,
                           const FileExistsFunction& exists, bool withPage, TSheetFormat format) {
    for (int n = 0; n < kSheetNumberLimit; ++n) {
        std::string name = SheetFileName(folder, prefix, n, format);
        bool taken = exists(name);
        // A sheet in any of the kSheetFormats uses up its number, so a number is returned only
        // when it is free in all of them.
        for (const TSheetFormat other : kSheetFormats) {
            if (!taken && other != format) taken = exists(SheetFileName(folder, prefix, n, other));
        }
        if (!taken && !(withPage && exists(PageFileName(name)))) return name;
    }
    throw Exception("No free sheet file name in " + folder + " (every number up to " +
                    std::to_string(kSheetNumberLimit - 1) + " is taken)");
}

bool SheetNameTaken(const std::string& name) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as taken.
    return ::lstat(name.c_str(), &st) == 0;
}

std::string OutputFileName(const std::string& folder, const std::string& prefix) {
    return OutputFileName(folder, prefix, SheetNameTaken);
}

}  // namespace zorvik
