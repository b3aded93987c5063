// SPDX-License-Identifier: MIT
#pragma once
// The seven windows of the program, created in their start-up order: the main window first and
// shown at once (its FormShow reads the settings before any other window exists), then the
// folder and picture dialogs, the sheet window, the thumbnail window (shown with its first
// picture), the output-done window and the about box.
//
// Ownership: TWindows owns the main window; the other six are its Qt children (separate windows
// by their window flags), so they go when it goes, and no order of destruction is written here.
#include <memory>

#include "app/Startup.h"
#include "gui/DoneWindow.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/OpenDialog.h"
#include "gui/SelDirDlg.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "gui/VersionWindow.h"

namespace zorvik {

class TWindows {
public:
    // startup (home folder, output folder, reading world) outlives the windows.
    TWindows(TModalQuestions& questions, TStartup& startup);
    TWindows(const TWindows&) = delete;
    TWindows& operator=(const TWindows&) = delete;

    std::unique_ptr<TMainForm> MainForm;
    // Owned by MainForm.
    TDirSel* DirSel = nullptr;
    TOpenForm* OpenForm = nullptr;
    TTarget* Target = nullptr;
    TThumb* Thumb = nullptr;
    Tdonewin* donewin = nullptr;
    TVersion* Version = nullptr;
};

}  // namespace zorvik
