#include "gui/Windows.h"

namespace zorvik {

TWindows::TWindows(TModalQuestions& questions, const std::string& homeFolder,
                   const std::string& outputFolder) {
    MainForm = std::make_unique<TMainForm>(questions, homeFolder, outputFolder);
    MainForm->show();
    DirSel = std::make_unique<TDirSel>(questions, MainForm.get());
    MainForm->DirSel = DirSel.get();
    OpenForm = std::make_unique<TOpenForm>(MainForm.get());
    MainForm->OpenForm = OpenForm.get();
    Target = std::make_unique<TTarget>();
    MainForm->Target = Target.get();
    Thumb = std::make_unique<TThumb>(MainForm.get());
    MainForm->AttachThumb(Thumb.get());
    Thumb->show();
    donewin = std::make_unique<Tdonewin>(MainForm.get());
    MainForm->donewin = donewin.get();
    Version = std::make_unique<TVersion>(MainForm.get());
    MainForm->Version = Version.get();
}

TWindows::~TWindows() {
    // The main window keeps pointers to the others: clear them before those windows go.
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

}  // namespace zorvik
