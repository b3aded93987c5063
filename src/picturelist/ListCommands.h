// SPDX-License-Identifier: MIT
#pragma once
// The picture list commands as plain logic: the window calls these and then shows the results
// (the status text, the new prefix, the enabling of the commands).
#include <optional>
#include <string>
#include <string_view>

#include "picturelist/PictureList.h"
#include "platform/StringList.h"

namespace zorvik {

// Status line texts: "3 files add", "3 lists removed", "2 names refused".
std::string FilesAddText(int count);
std::string ListsRemovedText(int count);
std::string RefusedNamesText(int count);

// What an adding command did besides changing the list.
struct TAddResult {
    int added = 0;
    // The text for the Prefix edit when the automatic prefix applies (autoPrefix on and a folder
    // known); empty optional: leave Prefix alone.
    std::optional<std::string> prefix;
    int refused = 0;     // clipboard names that named no existing file
    std::string status;  // FilesAddText(added), then ", N names refused" when some were
};

// The picture dialog closed. accepted false (Cancel): nothing is added. accepted true: each of
// the dialog's selected file names (bare names, in the file list's order) is joined to folder
// and appended unless listed; the automatic prefix is folder's last name (also when nothing was
// added). Either way the current entry becomes the first added entry, or the last entry when
// none was added (none when the list is empty).
TAddResult AddFromPictureDialog(TPictureList& list, bool accepted, const std::string& folder,
                                const StringList& selectedFileNames, bool autoPrefix);

// Clipboard text, one name per line. A line that names an existing file as it stands (or with
// its surrounding blanks dropped) is taken whole, so names with spaces, commas or quotes need
// no quoting; a local file:// URI is taken as its decoded file name; any other line gives its
// first comma-text field (a table with the names in its first column). A name that is an
// existing file (not a folder) is appended as written unless listed; one that is not is counted
// as refused. The automatic prefix, only when something was added, comes from the folder of
// the last line's name; a name without a folder part leaves Prefix alone. The current entry is
// not moved.
TAddResult AddFromClipboardText(TPictureList& list, std::string_view text, bool autoPrefix);

// Files dropped on the main window, in drop order: a name is taken when its extension (dot
// included) occurs anywhere inside masks (FMasks item 0), letter case ignored; so "x.jp" is
// taken with "*.jpg" in the masks, a name without extension never. The automatic prefix comes from
// the folder of the last dropped name, taken or not. The current entry is not moved.
TAddResult AddDroppedFiles(TPictureList& list, const StringList& fileNames, std::string_view masks,
                           bool autoPrefix);
// The rule of AddDroppedFiles for one name.
bool DropExtensionAccepted(const std::string& fileName, std::string_view masks);

// Names given on the program's command line (`zorvik NAME...`), in order. A folder gives the
// pictures in it whose names match masks, in name order (not its sub-folders or hidden files), as
// zorvik-cli takes a folder; a file is taken as if dropped (DropExtensionAccepted). A name that
// is not there, and a folder that cannot be listed or holds no pictures, adds nothing and is said
// in the status: "N files add, 1 name not added: NAME (REASON)", or "..., N names not added, the
// first: NAME (REASON)". The automatic prefix comes from the last name added (a folder's own name
// for its pictures); the current entry is not moved.
TAddResult AddCommandLineNames(TPictureList& list, const StringList& names, std::string_view masks,
                               bool autoPrefix);

// "Clear Selected": removes the selected entries when the list has a current entry.
struct TRemoveResult {
    int removed = 0;
    std::string status;  // ListsRemovedText(removed)
};
TRemoveResult ClearSelected(TPictureList& list);

// Enabling of the list commands, as ImageList1Click refreshes it. The picture dialog commands
// are always on.
struct TListCommandState {
    bool addFromClipboard = false;  // the clipboard holds text
    bool clearAll = false;          // the list has entries
    bool clearSelected = false;     // at least one entry is selected
};
TListCommandState ListCommandEnabling(const TPictureList& list, bool clipboardHasText);

}  // namespace zorvik
