#pragma once
// The seven windows of the program, created in their start-up order: the main window first and
// shown at once (its FormShow reads the settings before any other window exists), then the
// folder and picture dialogs, the sheet window, the thumbnail window (shown), the output-done
// window and the about box. They go in the reverse order, the main window last.
#include <memory>
#include <string>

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
    // homeFolder ends with '/'; outputFolder is the default output folder.
    TWindows(TModalQuestions& questions, const std::string& homeFolder,
             const std::string& outputFolder);
    ~TWindows();
    TWindows(const TWindows&) = delete;
    TWindows& operator=(const TWindows&) = delete;

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TDirSel> DirSel;
    std::unique_ptr<TOpenForm> OpenForm;
    std::unique_ptr<TTarget> Target;
    std::unique_ptr<TThumb> Thumb;
    std::unique_ptr<Tdonewin> donewin;
    std::unique_ptr<TVersion> Version;
};

}  // namespace zorvik
