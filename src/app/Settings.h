// SPDX-License-Identifier: MIT
#pragma once
// The settings file zorvik.cfg in the home folder: 19 positional lines, no keys.
//
//  0 window top          7 columns (2..16)          14 picture dialog folder
//  1 window left         8 rows (2..16)             15 label background colour
//  2 window width        9 file-name labels flag    16 sheet background colour
//  3 window height      10 spacing (0..3)           17 HTML pages flag
//  4 file-name prefix   11 automatic prefix flag    18 "Config End"
//  5 output folder      12 JPEG quality (25..100)
//  6 sheet size index   13 greyscale flag
//
// Reading is forgiving: a missing file or a missing line ends the reading there and whatever was
// read stays applied; a number line that does not parse counts as 0 and is then clamped. Lines 2,
// 3 and 18 are written but never read; line 17 is read only when the file has more than 18 lines,
// so an older file's end marker at index 17 is not taken for the flag. Writing never reports an
// error to the user.
//
// Options the nineteen lines do not hold follow "Config End" as key=value lines, each written only
// when it differs from its default: smooth=0 (pictures drawn by the nearest rule), autoorient=0
// (pictures not turned upright by their Exif orientation), colormanage=0 (colour profiles not
// applied), blendalpha=0 (alpha channels not composited over the background), elidelabels=0
// (file-name labels wider than their cell not shortened), overlaylabels=1 (labels and caption
// drawn over the pictures, as designed, instead of in bands of their own), plugins-in-process=1
// (the Susie plug-ins run in the program instead of sandboxed helpers), windowsize=WxH (the main
// window's size, without its frame, when it is not the first size), thumbnail=0 (the thumbnail
// window not shown), and the caption: caption=TEXT, captionfont=FAMILY, captionsize=PIXELS
// (1..1000), captionbold=1, captionitalic=1, captionunderline=1, captionstrikeout=1,
// captioncolor=COLOUR (as the colour lines) and captionposition=bottom.
#include <string>

#include "platform/StringList.h"
#include "sheets/SheetOptions.h"

namespace zorvik {

inline constexpr const char* kSettingsFileName = "zorvik.cfg";

// The saved values that are not sheet options.
struct TSavedWindowState {
    int top = 136;   // main window's top edge, screen pixels
    int left = 191;  // main window's left edge
    int width = 0;   // outer size: written for reference, never read back
    int height = 0;
    // Written: the picture dialog's current folder at close. Read: the folder in which the
    // picture dialog opens on its next use (FStartFolder), empty when the file has none.
    std::string pictureFolder;
    // The window's size without its frame, kept after "Config End" (lines 2 and 3 stay as
    // designed); 0 x 0: none, the window opens at its first size.
    int windowWidth = 0;
    int windowHeight = 0;
    bool thumbnailWindow = true;  // the desktop program's thumbnail window is shown
};

// homeFolder (ending with '/') + "zorvik.cfg".
std::string SettingsFileName(const std::string& homeFolder);

// The 19 lines the settings file holds for these values. A text value is cut at a line break,
// which would otherwise shift every later line.
StringList SettingsLines(const TSheetOptions& options, const TSavedWindowState& window);

// Applies the lines in order onto options and window; values of lines not present stay as they
// are. Never throws.
void ApplySettingsLines(const StringList& lines, TSheetOptions& options, TSavedWindowState& window);

// The lines of homeFolder's settings file; none when it cannot be read. problem, when given,
// receives why a file that is there was not read (as LoadSettings returns it). Never throws.
StringList ReadSettingsLines(const std::string& homeFolder, std::string* problem = nullptr);

// Reads homeFolder's settings file into options and window (ApplySettingsLines); nothing changes
// when the file cannot be read. Returns why a file that is there was not read (too large, not a
// regular file, unreadable), for the user: SaveSettings then leaves that file as it is. Empty
// when it was read or there is none. Never throws.
std::string LoadSettings(const std::string& homeFolder, TSheetOptions& options,
                         TSavedWindowState& window);

// Writes the settings file through a temporary file in the same folder renamed over the old one,
// so a failure at any point leaves an existing file as it was. A symbolic link at the name is
// written through: its target (followed link by link) takes the new file, and the link stays, as
// the user made it. A file that LoadSettings would not read, or one of another user, is left as
// it is. Returns false when nothing was written (the program itself ignores it); never throws.
bool SaveSettings(const std::string& homeFolder, const TSheetOptions& options,
                  const TSavedWindowState& window);

}  // namespace zorvik
