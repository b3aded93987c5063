// SPDX-License-Identifier: MIT
#pragma once
// The picture names of a `make` or `view` command, checked before the run: names from the
// command line and from list files, folders expanded to the pictures they hold, and every name
// that cannot be read reported with its reason. A name that cannot be read keeps its cell (the
// sheet layout does not shift); a folder is replaced by its pictures.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "picturelist/FolderPictures.h"
#include "platform/StringList.h"

namespace zorvik::cli {

// "name", "natural", "mtime"; throws UsageError otherwise.
TFolderOrder ParseFolderOrder(const std::string& text);

// A name that will not give a picture, and why (one line "zorvik-cli: NAME: REASON").
struct TUnreadName {
    std::string name;
    std::string reason;
};

struct TPictureArgs {
    StringList pictures;              // sheet order, each name once
    std::vector<TUnreadName> unread;  // in the order found, each name once
};

// The names of a list file, whole: separator '\n' (a CR before it is dropped, empty lines are
// skipped) or '\0'. "-" reads standard input. Any readable entry but a folder will do (a file, a
// pipe such as <(find ...), a device), read up to kMaxListBytes. Throws UsageError naming the
// file and the reason.
inline constexpr size_t kMaxListBytes = 64u << 20;
StringList ReadNameList(const std::string& fileName, char separator);

// Which files the reading world reads, by their own names (without the folder): matches tells
// (the world's file masks, FMasks item 0), masks gives the mask list for the reason of a name it
// does not read. Both may be asked as late as a name needs them: in the world without
// configuration the installed plug-ins' masks cost a helper, which a run of JPEG files never
// starts.
struct TReadableNames {
    std::function<bool(std::string_view name)> matches;
    std::function<std::string()> masks;
};
// The names that match masks, a ";"-separated list.
TReadableNames NamesMatching(std::string masks);

// Checks each name against the file system and the names the world reads. Files that cannot be
// read or are not of those names stay in the list and are reported. A folder is replaced by the
// files in it that are, sorted by walk.order (each folder's own, then those of its sub-folders as
// walk asks).
TPictureArgs CollectPictures(const StringList& names, const TReadableNames& readable,
                             const TFolderWalk& walk);

// The names of a run that gave no picture: each printed once on stderr as
// "zorvik-cli: NAME: REASON" when first reported (before the run or when the sheet is drawn).
class TUnreadLog {
public:
    // False when name was reported already (nothing printed then).
    bool Report(const std::string& name, const std::string& reason);
    bool Reported(const std::string& name) const { return names_.contains(name); }
    const std::vector<TUnreadName>& Names() const { return list_; }

private:
    std::unordered_set<std::string> names_;
    std::vector<TUnreadName> list_;
};

// The masks of the files a reading world reads: FMasks item 0, or the built-in readers' masks
// when the world gave none.
std::string ReadableMasks(const StringList& fmasks);

}  // namespace zorvik::cli
