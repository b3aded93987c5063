// SPDX-License-Identifier: MIT
// zorvik: the desktop program. Creates the seven windows in their designed order and runs
// until the main window closes. `zorvik FILE|FOLDER...` starts with those files in the picture
// list, as if they had been dropped on the main window, and the pictures of those folders; --help
// and --version print and exit without opening a window (so they work without a display).
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "app/HomeFolder.h"
#include "app/Startup.h"
#include "gui/Application.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/QtConvert.h"
#include "gui/Windows.h"
#include "platform/Licence.h"

using namespace zorvik;

namespace {

constexpr const char* kUsage =
    "Usage: zorvik [QT-OPTION...] [FILE|FOLDER...]\n"
    "Makes contact sheets of pictures. Starts with the FILEs in the picture list, as if they\n"
    "had been dropped on the main window (names the reading world cannot read are left out),\n"
    "and the pictures in each FOLDER, by name. Names that are not there are said on the\n"
    "status line.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "  --             every later argument is a file name\n"
    "\n"
    "Options of Qt (-platform NAME, -style NAME, ...) are taken by Qt.\n"
    "zorvik-cli makes the same sheets from the command line.\n";

// 0 to run; otherwise the exit status (+1) after --help or --version was answered.
int AnswerInfoOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("zorvik " ZORVIK_VERSION);
            std::puts(kLicenceNotice);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerInfoOptions(argc, argv) != 0) return 0;
    TApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    // What Qt left of the command line: file names, after "--" even those starting with '-'.
    StringList files;
    bool namesOnly = false;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::string arg = StdStr(arguments[i]);
        if (!namesOnly && arg == "--") {
            namesOnly = true;
        } else if (!namesOnly && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "zorvik: unknown option %s (see zorvik --help)\n", arg.c_str());
            return 2;
        } else {
            std::error_code ec;
            const std::filesystem::path path = std::filesystem::absolute(arg, ec);
            files.push_back(ec ? arg : path.lexically_normal().string());
        }
    }
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    try {
        TStartup startup = TStartup::ForProgram(ProgramFilePath(argv[0]), "");
        QtModalQuestions questions;
        TWindows windows(questions, startup);
        questions.SetParent(windows.MainForm.get());
        if (!files.empty()) windows.MainForm->AddCommandLine(files);
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
    return 0;
}
