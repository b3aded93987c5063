// zorvik: the desktop program. Creates the seven windows in their designed order and runs
// until the main window closes.
#include <exception>

#include "app/HomeFolder.h"
#include "gui/Application.h"
#include "gui/DoneWindow.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/OpenDialog.h"
#include "gui/QtConvert.h"
#include "gui/SelDirDlg.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "gui/VersionWindow.h"

using namespace zorvik;

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    try {
        const std::string program = ProgramFilePath(argv[0]);
        QtModalQuestions questions;
        // The main window is shown at once (FormCreate, then FormShow), before any other
        // window exists.
        TMainForm MainForm(questions, HomeFolder(program), DefaultOutputFolder(program));
        questions.SetParent(&MainForm);
        MainForm.show();
        TDirSel DirSel(questions, &MainForm);
        MainForm.DirSel = &DirSel;
        TOpenForm OpenForm(&MainForm);
        MainForm.OpenForm = &OpenForm;
        TTarget Target;
        MainForm.Target = &Target;
        TThumb Thumb(&MainForm);
        MainForm.AttachThumb(&Thumb);
        Thumb.show();
        Tdonewin donewin(&MainForm);
        MainForm.donewin = &donewin;
        TVersion Version(&MainForm);
        MainForm.Version = &Version;
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
    return 0;
}
