// SPDX-License-Identifier: MIT
// Where the windows open: the main window's saved place, the thumbnail window below the
// progress bar and never over a modal dialog, the sheet window and the done window on the
// screen. (The saved place over several starts under a real window manager: tests/gui-x11.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/ScreenPlace.h"

namespace zorvik {
namespace {

using test::GuiWindows;
using test::TempDir;

TEST(ScreenPlaceTest, ATitleBarOffEveryScreenComesOntoTheNearest) {
    const QList<QRect> screens = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    const int title = 24;
    struct Case {
        const char* name;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"on the first screen", QRect(100, 300, 640, 480), QPoint(100, 300)},
        {"on the second screen", QRect(2000, 500, 640, 480), QPoint(2000, 500)},
        {"title bar partly above the top stays", QRect(100, -10, 640, 480), QPoint(100, -10)},
        {"straddling both screens stays", QRect(1500, 100, 640, 480), QPoint(1500, 100)},
        {"far above", QRect(100, -3000, 640, 480), QPoint(100, 0)},
        {"far left and up", QRect(-5000, -5000, 640, 480), QPoint(0, 0)},
        {"far right: the second screen", QRect(9000, 300, 640, 480), QPoint(2880 - 640, 300)},
        {"below the first screen", QRect(200, 1200, 640, 480), QPoint(200, 1000 - 480)},
        {"only the body on screen", QRect(300, -470, 640, 480), QPoint(300, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = KeepTitleBarOnScreens(c.frame, screens, title);
        EXPECT_EQ(placed.topLeft(), c.expected);
        EXPECT_EQ(placed.size(), c.frame.size());
    }
    EXPECT_EQ(MoveInside(QRect(700, 500, 400, 300), QRect(0, 0, 800, 600)),
              QRect(400, 300, 400, 300));
    // Larger than the screen: the top-left corner comes first.
    EXPECT_EQ(MoveInside(QRect(50, 50, 900, 700), QRect(0, 0, 800, 600)).topLeft(), QPoint(0, 0));
}

class WindowPlaceTest : public ::testing::Test {
protected:
    WindowPlaceTest() : gui(std::make_unique<GuiWindows>(Home(), home.Path())) {}
    std::string Home() const { return home.Path() + "/"; }
    QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    TempDir home;
    std::unique_ptr<GuiWindows> gui;
};

TEST_F(WindowPlaceTest, ASavedPlaceOutOfReachOpensOnTheScreen) {
    gui->MainForm->move(-3000, -4000);
    gui->MainForm->close();
    gui.reset();
    gui = std::make_unique<GuiWindows>(Home(), home.Path());
    const QRect frame = gui->MainForm->frameGeometry();
    EXPECT_TRUE(Available().contains(frame.topLeft())) << frame.x() << "," << frame.y();
}

TEST_F(WindowPlaceTest, TheThumbnailWindowOpensBelowTheProgressBar) {
    TMainForm& m = *gui->MainForm;
    const QRect thumb = gui->Thumb->frameGeometry();
    EXPECT_EQ(thumb.topLeft(), m.Image3->mapToGlobal(QPoint(0, 0)));
    const QRect bar(m.ProgressBar1->mapToGlobal(QPoint(0, 0)), m.ProgressBar1->size());
    EXPECT_GT(thumb.top(), bar.bottom());
    EXPECT_FALSE(thumb.intersects(bar));
}

TEST_F(WindowPlaceTest, TheThumbnailWindowNeverCoversAModalDialog) {
    TThumb& thumb = *gui->Thumb;
    ASSERT_TRUE(thumb.StaysOnTop());
    bool onTopDuringModal = true;
    gui->questions.onModal = [&](QDialog&) { onTopDuringModal = thumb.StaysOnTop(); };
    gui->MainForm->About1->trigger();
    EXPECT_FALSE(onTopDuringModal);
    EXPECT_TRUE(thumb.StaysOnTop());
    EXPECT_TRUE(thumb.isVisible());

    // Any modal window of the program, a message box or a colour dialog as well.
    QDialog box(gui->MainForm.get());
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    EXPECT_FALSE(thumb.StaysOnTop());
    box.hide();
    EXPECT_TRUE(thumb.StaysOnTop());
    // A window that is not modal changes nothing.
    gui->Target->show();
    EXPECT_TRUE(thumb.StaysOnTop());
}

TEST_F(WindowPlaceTest, TheSheetWindowOpensWhollyOnTheScreen) {
    TMainForm& m = *gui->MainForm;
    for (int sizeIndex : {2, 5}) {  // 1024 x 768 and 1600 x 1200
        m.ComboBox1->setCurrentIndex(sizeIndex);
        m.ComboBox1Change();
        gui->Target->move(Available().right() - 100, Available().bottom() - 100);
        gui->Target->ShowOnScreen();
        const QRect frame = gui->Target->frameGeometry();
        EXPECT_TRUE(Available().contains(frame)) << sizeIndex;
        // The sheet stays full size inside and scrolls.
        EXPECT_EQ(gui->Target->Image1->width(), kSheetSizes[sizeIndex].width);
        gui->Target->hide();
    }
}

TEST_F(WindowPlaceTest, TheDoneWindowIsCentredOnTheScreen) {
    gui->MainForm->move(0, 0);
    QPoint centre;
    gui->questions.onModal = [&](QDialog& dialog) { centre = dialog.frameGeometry().center(); };
    gui->questions.ShowModal(*gui->donewin);
    EXPECT_LE((centre - Available().center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace zorvik
