// SPDX-License-Identifier: MIT
#include "gui/Windows.h"

namespace zorvik {

TWindows::TWindows(TModalQuestions& questions, TStartup& startup)
    : MainForm(std::make_unique<TMainForm>(questions, startup)) {
    TMainForm* main = MainForm.get();
    main->show();
    DirSel = main->DirSel = new TDirSel(questions, main);
    OpenForm = main->OpenForm = new TOpenForm(main);
    Target = main->Target = new TTarget(main);
    Thumb = new TThumb(main);
    // Hidden until it has a picture to show.
    main->AttachThumb(Thumb);
    donewin = main->donewin = new Tdonewin(main);
    Version = main->Version = new TVersion(main);
}

}  // namespace zorvik
