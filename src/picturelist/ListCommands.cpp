// SPDX-License-Identifier: MIT
#include "picturelist/ListCommands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "picturelist/FolderPictures.h"
#include "platform/FileUri.h"
#include "platform/Paths.h"

namespace zorvik {

namespace {

// The automatic prefix from the folder of a file name; none when the name has no folder part
// (a bare name from the clipboard), so Prefix keeps its text.
std::optional<std::string> PrefixFromFileName(const std::string& fileName, bool autoPrefix) {
    if (!autoPrefix) return std::nullopt;
    const std::string folder = FolderOfFile(fileName);
    if (folder.empty()) return std::nullopt;
    return FolderPrefix(folder);
}

// The line without the blanks (codes 1 to 32) around it, the characters the comma-text rule
// skips.
std::string_view TrimBlanks(std::string_view line) {
    auto blank = [](char c) { return c >= 1 && c <= ' '; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
}

// The file name a clipboard line stands for: the whole line when it names an existing file,
// the decoded name of a local file URI, else the line's first comma-text field.
std::string ClipboardLineName(const std::string& line) {
    if (FileExists(line)) return line;
    const std::string trimmed(TrimBlanks(line));
    if (trimmed != line && FileExists(trimmed)) return trimmed;
    if (std::optional<std::string> file = LocalFileFromUri(trimmed)) return *file;
    return FirstCommaTextField(line);
}

TAddResult Finish(int added, std::optional<std::string> prefix, int refused = 0) {
    TAddResult result;
    result.added = added;
    result.refused = refused;
    result.prefix = std::move(prefix);
    result.status = FilesAddText(added);
    if (refused > 0) result.status += ", " + RefusedNamesText(refused);
    return result;
}

}  // namespace

// A dropped name is taken when its extension (from the last dot of the file name, dot
// included) occurs anywhere inside the mask text, letter case ignored: the mask text is searched,
// not matched, so "x.jp" is taken with "*.jpg" in the masks.
bool DropExtensionAccepted(const std::string& fileName, std::string_view masks) {
    const std::string name = ExtractFileName(fileName);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    };
    return lower(masks).find(lower(std::string_view(name).substr(dot))) != std::string::npos;
}

std::string FilesAddText(int count) { return std::to_string(count) + " files add"; }

std::string ListsRemovedText(int count) { return std::to_string(count) + " lists removed"; }

std::string RefusedNamesText(int count) {
    return std::to_string(count) + (count == 1 ? " name refused" : " names refused");
}

TAddResult AddFromPictureDialog(TPictureList& list, bool accepted, const std::string& folder,
                                const StringList& selectedFileNames, bool autoPrefix) {
    int firstNew = list.Count();
    int added = 0;
    std::optional<std::string> prefix;
    if (accepted) {
        // Only the root folder may end with '/'; a folder handed over with a trailing '/' must
        // not be taken for the root.
        std::string dir = folder;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (autoPrefix) prefix = FolderPrefix(dir);
        dir = IncludeTrailingSlash(dir);
        for (const std::string& name : selectedFileNames) {
            if (list.Add(dir + name)) ++added;
        }
    }
    // The first added entry becomes current; when nothing was added, the last entry.
    if (list.Count() <= firstNew) firstNew = list.Count() - 1;
    list.SetItemIndex(firstNew);
    return Finish(added, std::move(prefix));
}

TAddResult AddFromClipboardText(TPictureList& list, std::string_view text, bool autoPrefix) {
    int added = 0;
    int refused = 0;
    std::string lastName;
    for (const std::string& line : SplitLines(text)) {
        std::string name = ClipboardLineName(line);
        if (name.empty()) continue;
        // Any existing file is taken, whatever its extension; FileExists refuses folders.
        if (!FileExists(name)) {
            ++refused;
        } else if (list.Add(name)) {
            ++added;
        }
        lastName = std::move(name);
    }
    std::optional<std::string> prefix;
    if (added > 0) prefix = PrefixFromFileName(lastName, autoPrefix);
    return Finish(added, std::move(prefix), refused);
}

TAddResult AddDroppedFiles(TPictureList& list, const StringList& fileNames, std::string_view masks,
                           bool autoPrefix) {
    int added = 0;
    for (const std::string& name : fileNames) {
        if (DropExtensionAccepted(name, masks) && list.Add(name)) ++added;
    }
    std::optional<std::string> prefix;
    // The last dropped name counts for the prefix even when it was refused.
    if (!fileNames.empty()) prefix = PrefixFromFileName(fileNames.back(), autoPrefix);
    return Finish(added, std::move(prefix));
}

TAddResult AddCommandLineNames(TPictureList& list, const StringList& names, std::string_view masks,
                               bool autoPrefix) {
    int added = 0;
    std::string lastAdded;
    struct NotAdded {
        std::string name;
        std::string reason;
    };
    std::vector<NotAdded> notAdded;
    const auto take = [&](const std::string& name) {
        if (list.Add(name)) {
            ++added;
            lastAdded = name;
        }
    };
    for (const std::string& name : names) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) {
            notAdded.push_back({name, std::strerror(errno)});
        } else if (S_ISDIR(st.st_mode)) {
            StringList pictures;
            const std::string error = FolderPictures(name, masks, TFolderWalk{}, pictures);
            if (!error.empty()) {
                notAdded.push_back({name, error});
            } else if (pictures.empty()) {
                notAdded.push_back({name, "a folder without pictures the reading world reads"});
            }
            for (const std::string& picture : pictures) take(picture);
        } else if (DropExtensionAccepted(name, masks)) {
            take(name);
        }
    }
    TAddResult result =
        Finish(added, lastAdded.empty() ? std::nullopt : PrefixFromFileName(lastAdded, autoPrefix));
    if (!notAdded.empty()) {
        const NotAdded& first = notAdded.front();
        result.status += notAdded.size() == 1 ? std::string(", 1 name not added: ")
                                              : ", " + std::to_string(notAdded.size()) +
                                                    " names not added, the first: ";
        result.status += first.name + " (" + first.reason + ")";
    }
    return result;
}

TRemoveResult ClearSelected(TPictureList& list) {
    TRemoveResult result;
    if (list.ItemIndex() >= 0) result.removed = list.DeleteSelected();
    result.status = ListsRemovedText(result.removed);
    return result;
}

TListCommandState ListCommandEnabling(const TPictureList& list, bool clipboardHasText) {
    TListCommandState state;
    state.addFromClipboard = clipboardHasText;
    state.clearAll = !list.Empty();
    state.clearSelected = list.SelCount() > 0;
    return state;
}

}  // namespace zorvik
