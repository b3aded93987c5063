// zorvik: the desktop program.
#include <QApplication>

#include "gui/ModalQuestions.h"
#include "gui/VersionWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    zorvik::TVersion version;
    version.show();
    return QApplication::exec();
}
