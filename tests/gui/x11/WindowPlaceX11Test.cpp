// SPDX-License-Identifier: MIT
// Window places on a real X server under a window manager, where a window's frame (title bar and
// borders) is added by the window manager after the window is mapped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "../GuiFixture.h"
#include "app/Settings.h"

namespace zorvik {
namespace {

using test::GuiWindows;
using test::TempDir;

// Waits until the window manager has framed w and its place has settled.
void WaitFramed(QWidget* w) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->windowHandle()->frameMargins().isNull(); }, 5000))
        << "no window manager frames the windows";
    QRect last;
    for (int i = 0; i < 50; ++i) {  // no change for three rounds
        QTest::qWait(50);
        if (i >= 3 && w->frameGeometry() == last) break;
        last = w->frameGeometry();
    }
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(WindowPlaceX11Test, TheMainWindowOpensWhereItWasOverThreeStarts) {
    TempDir home;
    const std::string homeFolder = home.Path() + "/";
    TSavedWindowState saved;
    saved.top = 100;
    saved.left = 300;
    ASSERT_TRUE(SaveSettings(homeFolder, TSheetOptions{}, saved));
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("start " + std::to_string(cycle));
        GuiWindows gui(homeFolder, home.Path());
        TMainForm& m = *gui.MainForm;
        WaitFramed(&m);
        EXPECT_EQ(m.frameGeometry().topLeft(), QPoint(300, 100));
        // Where the frame is, the title bar is: the client area lies below it.
        EXPECT_GT(m.geometry().top(), 100);

        // The thumbnail window sits below the progress bar, over the spot of Image3. The program
        // takes the spot again once the window manager has framed both windows, which it tells
        // asynchronously: wait for that as well.
        WaitFramed(gui.Thumb);
        (void)QTest::qWaitFor(
            [&] {
                return gui.Thumb->frameGeometry().topLeft() == m.Image3->mapToGlobal(QPoint(0, 0));
            },
            3000);
        const QRect bar(m.ProgressBar1->mapToGlobal(QPoint(0, 0)), m.ProgressBar1->size());
        const QRect thumb = gui.Thumb->frameGeometry();
        EXPECT_GT(thumb.top(), bar.bottom());
        EXPECT_EQ(thumb.topLeft(), m.Image3->mapToGlobal(QPoint(0, 0)));
        m.close();
    }
}

TEST(WindowPlaceX11Test, ASavedPlaceOffTheScreensComesBack) {
    TempDir home;
    TSavedWindowState saved;
    saved.top = -2000;
    saved.left = 5000;
    ASSERT_TRUE(SaveSettings(home.Path() + "/", TSheetOptions{}, saved));
    GuiWindows gui(home.Path() + "/", home.Path());
    WaitFramed(gui.MainForm.get());
    EXPECT_TRUE(Available().contains(gui.MainForm->frameGeometry()))
        << "frame at " << gui.MainForm->frameGeometry().x() << ","
        << gui.MainForm->frameGeometry().y();
}

TEST(WindowPlaceX11Test, TheSheetWindowAndTheDoneWindowOpenOnTheScreen) {
    TempDir home;
    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    WaitFramed(&m);
    for (int sizeIndex : {2, 5}) {  // 1024 x 768 and 1600 x 1200 on a 1000 pixel high screen
        SCOPED_TRACE(sizeIndex);
        m.ComboBox1->setCurrentIndex(sizeIndex);
        m.ComboBox1Change();
        gui.Target->ShowOnScreen();
        WaitFramed(gui.Target);
        EXPECT_TRUE(Available().contains(gui.Target->frameGeometry()))
            << gui.Target->frameGeometry().bottom() << " below " << Available().bottom();
        gui.Target->hide();
    }
    // The done window: centred on the screen, wherever the main window is.
    m.move(0, 0);
    QRect done;
    gui.questions.onModal = [&](QDialog& dialog) {
        WaitFramed(&dialog);
        done = dialog.frameGeometry();
    };
    gui.questions.ShowModal(*gui.donewin);
    EXPECT_LE((done.center() - Available().center()).manhattanLength(), 4);
}

}  // namespace
}  // namespace zorvik
