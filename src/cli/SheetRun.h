// SPDX-License-Identifier: MIT
#pragma once
// What `make` and `view` share: the start-up of the home folder (its settings file read once),
// the options of the flags, the reading world, the pictures checked before the run with every
// name that gives none reported, and the engine, whose progress goes to a bar on stderr and whose
// pictures that cannot be read are reported as the sheet is drawn.
#include <functional>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "cli/CliCommon.h"
#include "cli/PictureArgs.h"
#include "cli/ProgressBar.h"
#include "cli/SheetFlags.h"
#include "platform/StringList.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetOptions.h"

namespace zorvik::cli {

class TSheetRun {
public:
    // The options (the settings file's, the flags applied; then check, a command's own checks),
    // then the reading world and the names (positional, then the list files) checked against
    // it, each that gives no picture reported once. Throws UsageError for a bad command line
    // (before the reading world opens) and with noPictures when no name is left.
    TSheetRun(const TSheetFlags& flags, const StringList& positional, const std::string& noPictures,
              const std::function<void(const TSheetOptions&)>& check = {});
    TSheetRun(const TSheetRun&) = delete;
    TSheetRun& operator=(const TSheetRun&) = delete;

    // The engine over the pictures. Its progress is shown on the bar, labelled by label at each
    // step; a picture that cannot be read is reported as it is placed, in list order (a name
    // reported before the run is not reported again); callbacks adds the command's own.
    TSheetMaker Engine(std::function<std::string()> label, TSheetCallbacks callbacks = {});

    // 0, or 3 when some picture could not be read (before or during the run).
    int UnreadStatus() const { return unread.Names().empty() ? kExitOk : kExitUnread; }

    std::unique_ptr<TStartup> startup;
    TSheetOptions options;
    StringList pictures;  // checked, folders expanded, in sheet order
    TUnreadLog unread;    // every name that gave no picture, in the order reported
    TProgressBar bar;
};

}  // namespace zorvik::cli
