// SPDX-License-Identifier: MIT
#include "platform/Paths.h"

#include <sys/stat.h>

#include <locale>
#include <optional>

#include "platform/AsciiCase.h"
#include "platform/Utf8.h"

namespace zorvik {

namespace {

// A UTF-8 capable locale for upper-casing letters beyond ASCII; none when the system lacks one,
// and then only ASCII letters change.
const std::optional<std::locale>& UpperCaseLocale() {
    // Built on the first call and kept for the life of the program. std::locale throws
    // std::runtime_error for a name the system does not know, so the next name is then tried.
    static const std::optional<std::locale> loc = []() -> std::optional<std::locale> {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            try {
                return std::locale(name);
            } catch (const std::runtime_error&) {
            }
        }
        return std::nullopt;
    }();
    return loc;
}

char32_t UpperChar(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(c)));
    const auto& loc = UpperCaseLocale();
    // Values past the last Unicode code point never reach the locale's table.
    if (!loc || c > 0x10FFFF) return c;
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(*loc);
    // The facet maps one code point to one, so a letter whose capital form needs two, such as 'ß',
    // cannot expand here.
    return static_cast<char32_t>(ctype.toupper(static_cast<wchar_t>(c)));
}

// Wildcard match of code points: '*' any run, '?' exactly one.
bool WildcardMatch(const std::u32string& name, const std::u32string& mask) {
    size_t n = 0, m = 0;
    size_t starMask = std::u32string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == U'*') {
            // Remember the star and let it cover nothing at first; a later mismatch comes back
            // here to widen it.
            starMask = m++;
            starName = n;
        } else if (starMask != std::u32string::npos) {
            // Widen the last star by one character and retry the mask after it. "ABAC" against
            // "*AC": 'A' matches, 'B' fails against 'C', so the star takes "A", then "AB", and
            // "AC" fits the rest. Going back to the latest star is enough, as an earlier one need
            // not grow.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == U'*') ++m;
    // Mask left over after the name fails: "A" against "A?" stops at 1 of 2.
    return m == mask.size();
}

std::u32string UpperCodePoints(std::string_view text) {
    std::u32string out = DecodeUtf8(text);
    for (char32_t& c : out) c = UpperChar(c);
    return out;
}

// Control characters count as blanks too. The casts keep UTF-8 bytes from 0x80 up from comparing
// as negative and being trimmed.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    // The dot belongs to a folder name, as in "photos.old/img".
    if (slash != std::string_view::npos && dot < slash) return {};
    return std::string(path.substr(dot));
}

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

std::string FolderOfFile(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view folder = path.substr(0, slash + 1);
    // Doubled separators name the same folder, so all trailing ones go; a name directly under
    // the root (also "//a.jpg") keeps the root's "/", so "//server/share/a.jpg" gives
    // "//server/share".
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return std::string(folder);
}

// Expects a folder as FolderOfFile returns it, where only the root ends in '/': "/photos/trip"
// gives "trip", and empty text stays empty.
std::string FolderPrefix(std::string_view folder) {
    if (!folder.empty() && folder.back() == '/') return "ROOT";
    const size_t slash = folder.rfind('/');
    return std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

std::string UpperCase(std::string_view text) {
    std::string out;
    // Only a first guess, since a capital may take more or fewer bytes than its small letter.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Char ch = NextUtf8Char(text, i);
        if (!ch.valid) {
            out.push_back(text[i]);  // stray bytes pass unchanged
        } else {
            AppendUtf8(out, UpperChar(ch.code));
        }
        i += ch.length;
    }
    return out;
}

bool MatchesMask(std::string_view fileName, std::string_view masks) {
    const std::u32string name = UpperCodePoints(fileName);
    size_t start = 0;
    // A start equal to the size is an empty last piece, which is skipped; the step past the end
    // then stops the loop. An empty list matches nothing.
    while (start <= masks.size()) {
        size_t end = masks.find(';', start);
        if (end == std::string_view::npos) end = masks.size();
        const std::string_view mask = TrimBlanks(masks.substr(start, end - start));
        if (!mask.empty()) {
            // "*.*" names every file, also those without an extension.
            if (mask == "*.*" || WildcardMatch(name, UpperCodePoints(mask))) return true;
        }
        start = end + 1;
    }
    return false;
}

// stat follows symbolic links, so a dangling link does not exist, while devices and pipes count as
// files.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string IncludeTrailingSlash(std::string_view folder) {
    std::string out(folder);
    // Empty text stays empty because a lone '/' would name the root.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    return out;
}

}  // namespace zorvik
