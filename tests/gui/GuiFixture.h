#pragma once
// The seven windows as main creates them, over a temporary home folder, with the modal
// questions answered by the test.
#include <QImage>
#include <memory>
#include <string>

#include "FakeQuestions.h"
#include "gui/DoneWindow.h"
#include "gui/MainForm.h"
#include "gui/OpenDialog.h"
#include "gui/SelDirDlg.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "gui/VersionWindow.h"
#include "support/TempDir.h"

namespace zorvik::test {

class GuiWindows {
public:
    // home: ends with '/'; output: the default output folder.
    GuiWindows(const std::string& home, const std::string& output) {
        MainForm = std::make_unique<TMainForm>(questions, home, output);
        MainForm->show();
        DirSel = std::make_unique<TDirSel>(questions);
        MainForm->DirSel = DirSel.get();
        OpenForm = std::make_unique<TOpenForm>();
        MainForm->OpenForm = OpenForm.get();
        Target = std::make_unique<TTarget>();
        MainForm->Target = Target.get();
        Thumb = std::make_unique<TThumb>();
        MainForm->AttachThumb(Thumb.get());
        Thumb->show();
        donewin = std::make_unique<Tdonewin>();
        MainForm->donewin = donewin.get();
        Version = std::make_unique<TVersion>();
        MainForm->Version = Version.get();
    }
    ~GuiWindows() {
        // The main window goes last, as at exit.
        Version.reset();
        donewin.reset();
        MainForm->Thumb = nullptr;
        Thumb.reset();
        MainForm->Target = nullptr;
        Target.reset();
        OpenForm.reset();
        DirSel.reset();
        MainForm.reset();
    }
    GuiWindows(const GuiWindows&) = delete;
    GuiWindows& operator=(const GuiWindows&) = delete;

    FakeQuestions questions;
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TDirSel> DirSel;
    std::unique_ptr<TOpenForm> OpenForm;
    std::unique_ptr<TTarget> Target;
    std::unique_ptr<TThumb> Thumb;
    std::unique_ptr<Tdonewin> donewin;
    std::unique_ptr<TVersion> Version;
};

// A solid-colour PNG picture of w x h.
inline void WritePicture(const std::string& path, int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    image.save(QString::fromStdString(path), "PNG");
}

}  // namespace zorvik::test
