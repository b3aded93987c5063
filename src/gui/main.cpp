// zorvik: the desktop program. Creates the seven windows in their designed order and runs
// until the main window closes.
#include <exception>

#include "app/HomeFolder.h"
#include "app/Startup.h"
#include "gui/Application.h"
#include "gui/ModalQuestions.h"
#include "gui/QtConvert.h"
#include "gui/Windows.h"

using namespace zorvik;

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    try {
        TStartup startup = TStartup::ForProgram(ProgramFilePath(argv[0]), "");
        QtModalQuestions questions;
        TWindows windows(questions, startup);
        questions.SetParent(windows.MainForm.get());
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
    return 0;
}
