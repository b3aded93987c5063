// SPDX-License-Identifier: MIT
// zorvik-screenshots OUTDIR: builds the seven windows over sample pictures, as a user would see
// them, and saves a PNG of each window into OUTDIR (run under a display, e.g. xvfb-run).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/Startup.h"
#include "gui/CaptionFontDialog.h"
#include "gui/DoneWindow.h"
#include "gui/FolderList.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/OpenDialog.h"
#include "gui/QtConvert.h"
#include "gui/SelDirDlg.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "gui/UpDown.h"
#include "gui/VersionWindow.h"
#include "gui/Windows.h"

using namespace zorvik;

namespace {

QString gOut;

void Save(QWidget& w, const QString& name) {
    QApplication::processEvents();
    w.grab().save(gOut + "/" + name, "PNG");
    std::printf("%s\n", qPrintable(gOut + "/" + name));
}

// Modal dialogs are shown, photographed and accepted.
class ShotQuestions : public QtModalQuestions {
public:
    int ShowModal(QDialog& dialog) override {
        dialog.show();
        if (!nextName.isEmpty()) Save(dialog, nextName);
        nextName.clear();
        dialog.accept();
        return QDialog::Accepted;
    }
    QString nextName;
};

// A made-up landscape: sky, sun and hills in colours picked by seed.
void WriteSample(const QString& path, int seed) {
    const int w = seed % 3 == 0 ? 480 : 640, h = seed % 3 == 0 ? 640 : 480;
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 255));
    sky.setColorAt(1, QColor::fromHsv((seed * 37 + 60) % 360, 200, 200));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(QPoint(w / 4 + seed * 20 % (w / 2), h / 4), w / 10, w / 10);
    p.setBrush(QColor::fromHsv((seed * 53 + 90) % 360, 180, 140));
    p.drawEllipse(QRect(-w / 4, h * 2 / 3, w, h));
    p.setBrush(QColor::fromHsv((seed * 53 + 120) % 360, 200, 110));
    p.drawEllipse(QRect(w / 3, h * 3 / 4, w, h));
    p.end();
    image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorvik-screenshots OUTDIR\n");
        return 2;
    }
    gOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gOut);

    QTemporaryDir temp;
    const QString pictures = temp.path() + "/Holiday";
    const QString out = temp.path() + "/sheets";
    QDir().mkpath(pictures);
    QDir().mkpath(out);
    StringList names;
    for (int i = 0; i < 14; ++i) {
        const QString path = pictures + QString("/IMG_%1.png").arg(1000 + i);
        WriteSample(path, i);
        names.push_back(StdStr(path));
    }
    // Two files that cannot be read, for the done window's list of pictures not read.
    for (const char* broken : {"/IMG_1014.png", "/IMG_1015.jpg"}) {
        QFile file(pictures + broken);
        if (file.open(QIODevice::WriteOnly)) file.write(broken[9] == 'j' ? "\xFF\xD8\xFF" : "");
        names.push_back(StdStr(pictures + broken));
    }

    ShotQuestions questions;
    TStartup startup(StdStr(temp.path()) + "/", StdStr(out));
    TWindows windows(questions, startup);
    TMainForm& MainForm = *windows.MainForm;
    TDirSel& DirSel = *windows.DirSel;
    TOpenForm& OpenForm = *windows.OpenForm;
    TTarget& Target = *windows.Target;
    TThumb& Thumb = *windows.Thumb;
    TVersion& Version = *windows.Version;

    MainForm.WMDropFiles(names);
    MainForm.UpDown1->SetPosition(4);
    MainForm.UpDown2->SetPosition(4);
    MainForm.ComboBox1Change();
    MainForm.FList.SetItemIndex(2);
    for (int i = 0; i < MainForm.FList.Count(); ++i) MainForm.FList.SetSelected(i, i == 2);
    MainForm.SyncListBox();
    // Before the picture is shown, so that the thumbnail window is a cell of the sheet with its
    // caption.
    MainForm.FCaptionText = "Holiday 2026";
    MainForm.ListBox1Click();
    Save(MainForm, "main-window.png");
    Save(Thumb, "thumbnail.png");

    MainForm.Button2->click();
    Save(Target, "sheet-preview.png");

    // The main window during the Make run: "Make !" reads "Stop".
    bool runShot = false;
    QObject::connect(MainForm.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        if (runShot || value != 5) return;
        runShot = true;
        Save(MainForm, "main-window-running.png");
    });
    questions.nextName = "output-done.png";
    MainForm.Button1->click();

    // The Sheet menu, opened from the menu bar, over the main window.
    MainForm.activateWindow();
    MainForm.menuBar()->setActiveAction(MainForm.PanelPopupMenu->menuAction());
    QApplication::processEvents();
    {
        // Until the menu is drawn.
        QEventLoop wait;
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec();
    }
    const QRect shown = MainForm.frameGeometry().united(MainForm.PanelPopupMenu->geometry());
    MainForm.screen()
        ->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
        .save(gOut + "/sheet-menu.png", "PNG");
    std::printf("%s\n", qPrintable(gOut + "/sheet-menu.png"));
    MainForm.PanelPopupMenu->hide();
    MainForm.menuBar()->setActiveAction(nullptr);

    {
        TCaptionFontDialog captionFont(MainForm.FCaptionFont, &MainForm);
        captionFont.show();
        Save(captionFont, "caption-font.png");
    }

    DirSel.DirectoryListBox1->SetDirectory(temp.path());
    questions.nextName = "select-folder.png";
    questions.ShowModal(DirSel);

    OpenForm.SetDirectory(pictures);
    OpenForm.SetMask(QStr(startup.Masks()[0]));
    OpenForm.show();
    OpenForm.FileListBox1->item(1)->setSelected(true);
    OpenForm.FileListBox1->item(2)->setSelected(true);
    Save(OpenForm, "select-picture.png");
    OpenForm.hide();

    questions.nextName = "version-info.png";
    questions.ShowModal(Version);

    // The window made larger: the list (file names, their folder greyed) and the preview grow.
    MainForm.resize(1000, 640);
    Save(MainForm, "main-window-resized.png");
    return 0;
}
