// SPDX-License-Identifier: MIT
#include "cli/PictureArgs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "cli/CliCommon.h"
#include "picturelist/PictureList.h"
#include "platform/Paths.h"
#include "reading/Spiload.h"

namespace zorvik::cli {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) { return std::strerror(error); }

// Reads all of fd, at most kMaxListBytes. Returns an errno value, 0 when read.
int ReadAll(int fd, std::string& text) {
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (text.size() + static_cast<size_t>(n) > kMaxListBytes) return EFBIG;
        text.append(block, static_cast<size_t>(n));
    }
}

struct FolderEntry {
    std::string name;
    fs::file_time_type mtime;
};

// The folders a walk has entered, by device and inode.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

// Pictures under folder (a '/' ends it), appended to out; returns the error text of the folder
// itself, empty when it could be listed (or was listed before in this walk).
std::string ListFolder(const std::string& folder, const TReadableNames& readable,
                       const TFolderWalk& walk, VisitedFolders& visited,
                       std::vector<FolderEntry>& out) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return ErrnoText(errno);
    if (!visited.insert({st.st_dev, st.st_ino}).second) return "";
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return ec.message();
    // In name order, so that of two ways into one folder the same one is taken on every run.
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return ec.message();
        if (walk.hidden || !it->path().filename().string().starts_with('.')) entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    for (const fs::directory_entry& entry : entries) {
        const std::string leaf = entry.path().filename().string();
        const std::string name = folder + leaf;
        std::error_code statError;
        if (entry.is_directory(statError)) {  // through a symbolic link too
            if (walk.recursive) ListFolder(name + "/", readable, walk, visited, out);
            continue;
        }
        if (!entry.is_regular_file(statError)) continue;
        if (!readable.matches(leaf)) continue;
        out.push_back({name, entry.last_write_time(statError)});
    }
    return "";
}

void SortEntries(std::vector<FolderEntry>& entries, TFolderOrder order) {
    switch (order) {
        case TFolderOrder::Name:
            std::sort(entries.begin(), entries.end(),
                      [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
            break;
        case TFolderOrder::Natural:
            std::sort(entries.begin(), entries.end(),
                      [](const FolderEntry& a, const FolderEntry& b) {
                          return NaturalLess(a.name, b.name);
                      });
            break;
        case TFolderOrder::Mtime:
            std::sort(entries.begin(), entries.end(),
                      [](const FolderEntry& a, const FolderEntry& b) {
                          if (a.mtime != b.mtime) return a.mtime < b.mtime;
                          return a.name < b.name;
                      });
            break;
    }
}

// Why a file name will not give a picture; empty when it may.
std::string FileProblem(const std::string& name, const struct stat& st,
                        const TReadableNames& readable) {
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!readable.matches(ExtractFileName(name))) {
        return "not a picture file the reading world reads (" + readable.masks() + ")";
    }
    // O_NONBLOCK: the name was a regular file a moment ago, but must not block if it changed.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ErrnoText(errno);
    ::close(fd);
    return "";
}

}  // namespace

TFolderOrder ParseFolderOrder(const std::string& text) {
    if (text == "name") return TFolderOrder::Name;
    if (text == "natural") return TFolderOrder::Natural;
    if (text == "mtime") return TFolderOrder::Mtime;
    throw UsageError("--sort must be name, natural or mtime, not \"" + text + "\"");
}

StringList ReadNameList(const std::string& fileName, char separator) {
    std::string text;
    int error = 0;
    if (fileName == "-") {
        error = ReadAll(STDIN_FILENO, text);
    } else {
        // A pipe (a named one, <(find ...)) waits for its writer in open, as cat does; a
        // device opens at once. The reads then wait for what is sent, up to its end.
        struct stat named {};
        const bool pipe = ::stat(fileName.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | (pipe ? 0 : O_NONBLOCK));
        if (fd < 0) {
            error = errno;
        } else {
            struct stat st {};
            if (::fstat(fd, &st) != 0) {
                error = errno;
            } else if (S_ISDIR(st.st_mode)) {
                error = EISDIR;
            } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
                error = errno;
            } else {
                error = ReadAll(fd, text);  // a file, a pipe (<(find ...)), a device: capped
            }
            ::close(fd);
        }
    }
    if (error != 0) {
        throw UsageError("cannot read the list file \"" + fileName + "\": " + ErrnoText(error));
    }
    StringList names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        if (separator == '\n' && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

TReadableNames NamesMatching(std::string masks) {
    TReadableNames readable;
    readable.matches = [masks](std::string_view name) { return MatchesMask(name, masks); };
    readable.masks = [masks] { return masks; };
    return readable;
}

TPictureArgs CollectPictures(const StringList& names, const TReadableNames& readable,
                             const TFolderWalk& walk) {
    TPictureArgs result;
    TPictureList list;
    std::unordered_set<std::string> reported;
    auto report = [&](const std::string& name, const std::string& reason) {
        if (reported.insert(name).second) result.unread.push_back({name, reason});
    };
    for (const std::string& name : names) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) {
            report(name, ErrnoText(errno));
            list.Add(name);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            std::vector<FolderEntry> entries;
            VisitedFolders visited;
            const std::string error =
                ListFolder(IncludeTrailingSlash(name), readable, walk, visited, entries);
            if (!error.empty()) {
                report(name, error);
            } else if (entries.empty()) {
                report(name,
                       std::string("a folder without pictures the reading world reads") +
                           (walk.recursive ? "" : " (give --recursive to take its sub-folders)"));
            }
            SortEntries(entries, walk.order);
            for (const FolderEntry& e : entries) list.Add(e.name);
            continue;
        }
        const std::string problem = FileProblem(name, st, readable);
        if (!problem.empty()) report(name, problem);
        list.Add(name);
    }
    result.pictures = list.Items();
    return result;
}

std::string ReadableMasks(const StringList& fmasks) {
    return fmasks.empty() || fmasks[0].empty() ? NativeMasks().at(0) : fmasks[0];
}

bool TUnreadLog::Report(const std::string& name, const std::string& reason) {
    if (!names_.insert(name).second) return false;
    list_.push_back({name, reason});
    PrintError(name, reason);
    return true;
}

namespace {

// Natural comparison: below 0, 0 or above 0 as a comes before, with or after b. Runs of digits
// compare by value (leading zeros do not count), the rest byte by byte.
int NaturalCompare(std::string_view a, std::string_view b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            std::string_view da = a.substr(i, ie - i), db = b.substr(j, je - j);
            while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
            // Any length: no number type has to hold the run.
            if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0) return c;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    const size_t restA = a.size() - i, restB = b.size() - j;
    return restA == restB ? 0 : restA < restB ? -1 : 1;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    // Names equal in value ("p01", "p1") go in byte order, so the order is total and the same on
    // every run.
    const int c = NaturalCompare(a, b);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace zorvik::cli
