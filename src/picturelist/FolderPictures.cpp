// SPDX-License-Identifier: MIT
#include "picturelist/FolderPictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/NaturalOrder.h"
#include "platform/Paths.h"

namespace zorvik {

namespace {

namespace fs = std::filesystem;

// Gathers the matching regular files of a folder, and of its sub-folders when asked, and appends
// their full names to the caller's list. The overload taking masks wraps them in a predicate and
// passes on to the other one. That one walks the folders into a single vector, sorts the vector as
// a whole and moves the names out. The set of visited folders is shared by the recursive calls of
// one walk and starts empty for the next.
struct FolderEntry {
    std::string name;
    fs::file_time_type mtime;
};

// The folders a walk has entered, by device and inode.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

// Pictures under folder (a '/' ends it), appended to out; returns the error text of the folder
// itself, empty when it could be listed (or was listed before in this walk).
std::string ListFolder(const std::string& folder,
                       const std::function<bool(std::string_view name)>& matches,
                       const TFolderWalk& walk, VisitedFolders& visited,
                       std::vector<FolderEntry>& out) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    // The folder is recorded before its entries are read, so a link back to it from deeper down
    // ends here. stat follows links, so a link and its target give the same pair.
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
            // The sub-folder's error text is dropped: one that cannot be listed adds nothing and
            // the walk goes on.
            if (walk.recursive) ListFolder(name + "/", matches, walk, visited, out);
            continue;
        }
        if (!entry.is_regular_file(statError)) continue;
        // Asked last, so a predicate that is costly to answer sees regular files only.
        if (!matches(leaf)) continue;
        // If the time cannot be read, last_write_time gives the smallest file time, which Mtime
        // order puts first.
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
                          // std::sort does not keep equal elements in order, so the name settles
                          // ties.
                          return a.name < b.name;
                      });
            break;
    }
}

}  // namespace

std::string FolderPictures(const std::string& folder, std::string_view masks,
                           const TFolderWalk& walk, StringList& pictures) {
    const std::string kept(masks);
    // The lambda refers to kept, which lives until the called overload has finished with it.
    return FolderPictures(
        folder, [&kept](std::string_view name) { return MatchesMask(name, kept); }, walk, pictures);
}

std::string FolderPictures(const std::string& folder,
                           const std::function<bool(std::string_view name)>& matches,
                           const TFolderWalk& walk, StringList& pictures) {
    std::vector<FolderEntry> entries;
    VisitedFolders visited;
    const std::string error =
        ListFolder(IncludeTrailingSlash(folder), matches, walk, visited, entries);
    SortEntries(entries, walk.order);
    // Names already in pictures stay in front, unsorted. After an error entries is empty, since
    // ListFolder returns errors before it takes any file.
    for (FolderEntry& e : entries) pictures.push_back(std::move(e.name));
    return error;
}

}  // namespace zorvik
