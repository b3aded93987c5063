// SPDX-License-Identifier: MIT
#pragma once
// The pictures a folder holds, as both front ends take a folder named for the list: the files
// whose names match the reading world's masks, in a chosen order.
#include <functional>
#include <string>
#include <string_view>

#include "platform/StringList.h"

namespace zorvik {

// The order of the pictures taken from one folder.
enum class TFolderOrder {
    Name,     // byte order of the names
    Natural,  // runs of digits compared as numbers: p2 before p10
    Mtime,    // oldest first, ties in name order
};

// How a folder gives its pictures.
struct TFolderWalk {
    TFolderOrder order = TFolderOrder::Name;
    // Sub-folders too; a symbolic link to a folder is followed, and each folder (by device and
    // inode) is walked once, so that a link back up cannot loop.
    bool recursive = false;
    // Entries whose names start with '.' too; skipped otherwise, as ls and shell globs do.
    bool hidden = false;
};

// Appends to pictures the regular files in folder whose names match masks (FMasks item 0),
// as full names, sorted by walk.order (each folder's own, then those of its sub-folders as walk
// asks). Returns why the folder itself could not be listed, empty when it could.
std::string FolderPictures(const std::string& folder, std::string_view masks,
                           const TFolderWalk& walk, StringList& pictures);
// The same, for the files whose own names (without the folder) matches takes: a world whose masks
// are learnt only when a name needs them.
std::string FolderPictures(const std::string& folder,
                           const std::function<bool(std::string_view name)>& matches,
                           const TFolderWalk& walk, StringList& pictures);

}  // namespace zorvik
