// SPDX-License-Identifier: MIT
#include "picturelist/ListCommands.h"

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

TAddResult Finish(int added, std::optional<std::string> prefix) {
    TAddResult result;
    result.added = added;
    result.prefix = std::move(prefix);
    result.status = FilesAddText(added);
    return result;
}

}  // namespace

std::string FilesAddText(int count) { return std::to_string(count) + " files add"; }

std::string ListsRemovedText(int count) { return std::to_string(count) + " lists removed"; }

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
    std::string lastField;
    for (const std::string& line : SplitLines(text)) {
        std::string field = FirstCommaTextField(line);
        if (field.empty()) continue;
        // Any existing file is taken, whatever its extension; FileExists refuses folders.
        if (FileExists(field) && list.Add(field)) ++added;
        lastField = std::move(field);
    }
    std::optional<std::string> prefix;
    if (added > 0) prefix = PrefixFromFileName(lastField, autoPrefix);
    return Finish(added, std::move(prefix));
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
