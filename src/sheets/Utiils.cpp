// SPDX-License-Identifier: MIT
#include "sheets/Utiils.h"

#include <filesystem>
#include <vector>

#include "platform/Errors.h"

namespace zorvik {

namespace {

// The path made absolute against the working folder, with empty, "." and ".." segments
// resolved; no trailing '/' except for the root itself.
std::string AbsoluteNormal(const std::string& path) {
    std::string full = path;
    if (full.front() != '/') full = std::filesystem::current_path().string() + "/" + full;
    std::vector<std::string> segments;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t slash = full.find('/', pos);
        if (slash == std::string::npos) slash = full.size();
        std::string segment = full.substr(pos, slash - pos);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
        }
        pos = slash + 1;
    }
    std::string result;
    for (const std::string& segment : segments) result += "/" + segment;
    return result.empty() ? "/" : result;
}

}  // namespace

std::string RelativePath(const std::string& folder, const std::string& file) {
    if (folder.empty() || file.empty()) throw Exception("Range check error: empty path");
    const std::string from = AbsoluteNormal(folder);
    const std::string to = AbsoluteNormal(file);
    // Both start with '/' now, so the different-root rule cannot apply.
    std::string base = from.back() == '/' ? from : from + "/";
    int ups = 0;
    for (;;) {
        base.erase(base.rfind('/') + 1);
        if (to.compare(0, base.size(), base) == 0) {
            std::string result;
            for (int i = 0; i < ups; ++i) result += "../";
            return result + to.substr(base.size());
        }
        base.pop_back();
        ++ups;
        if (base.find('/') == std::string::npos) return to;
    }
}

}  // namespace zorvik
