// SPDX-License-Identifier: MIT
// Where the windows open: the main window's saved place, the thumbnail window (a tool window of
// the main window, shown with its first picture) below the progress bar and on the screen, the
// sheet window and the done window on the screen. (The saved place over several starts under a real
// window manager: tests/gui-x11.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/ScreenPlace.h"
#include "gui/UpDown.h"
#include "platform/StringList.h"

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

// Shows a picture of w x h as the current entry.
void ShowAPicture(TMainForm& m, const TempDir& pics, int w = 64, int h = 48) {
    const std::string name = pics.File("p" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    test::WritePicture(name, w, h, Qt::red);
    m.WMDropFiles({name});
    m.FList.SetItemIndex(m.FList.Count() - 1);
    m.SyncListBox();
    m.ListBox1Click();
}

TEST_F(WindowPlaceTest, TheThumbnailWindowOpensBelowTheProgressBarWithItsFirstPicture) {
    TMainForm& m = *gui->MainForm;
    EXPECT_FALSE(gui->Thumb->isVisible()) << "empty at start";
    TempDir pics;
    ShowAPicture(m, pics);
    ASSERT_TRUE(gui->Thumb->isVisible());
    const QRect thumb = gui->Thumb->frameGeometry();
    EXPECT_EQ(thumb.topLeft(), m.Image3->mapToGlobal(QPoint(0, 0)));
    const QRect bar(m.ProgressBar1->mapToGlobal(QPoint(0, 0)), m.ProgressBar1->size());
    EXPECT_GT(thumb.top(), bar.bottom());
    EXPECT_FALSE(thumb.intersects(bar));
}

// A tool window of the main window, never "stay on top" (above other programs and the sheet
// window); the stacking itself under a window manager: tests/gui/x11.
TEST_F(WindowPlaceTest, TheThumbnailWindowIsAToolWindowOfTheMainWindow) {
    TThumb& thumb = *gui->Thumb;
    TempDir pics;
    ShowAPicture(*gui->MainForm, pics);
    ASSERT_TRUE(thumb.isVisible());
    EXPECT_EQ(thumb.windowType(), Qt::Tool);
    EXPECT_FALSE(thumb.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(thumb.windowHandle()->transientParent(), gui->MainForm->windowHandle());
    EXPECT_FALSE(thumb.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

// However large a cell, the window is at most a third of the screen each way, the cell scaled
// down with its aspect ratio; the fit stays that of the cell, and the label keeps its size.
TEST_F(WindowPlaceTest, TheThumbnailWindowIsNeverLargerThanAThirdOfTheScreen) {
    TMainForm& m = *gui->MainForm;
    TThumb& thumb = *gui->Thumb;
    TempDir pics;
    ShowAPicture(m, pics, 400, 100);
    const QRect room = thumb.screen()->availableGeometry();
    struct Case {
        int sizeIndex, divX, divY;
    } cases[] = {{5, 2, 2}, {5, 3, 2}, {2, 2, 3}, {0, 8, 6}, {0, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizeIndex) + " " + std::to_string(c.divX) + "x" +
                     std::to_string(c.divY));
        m.ComboBox1->setCurrentIndex(c.sizeIndex);
        m.UpDown1->SetPosition(c.divX);
        m.UpDown2->SetPosition(c.divY);
        m.ComboBox1Change();
        m.ListBox1Click();
        const int cw = kSheetSizes[c.sizeIndex].width / c.divX;
        const int ch = kSheetSizes[c.sizeIndex].height / c.divY;
        ASSERT_EQ(thumb.CellWidth(), cw);
        ASSERT_EQ(thumb.CellHeight(), ch);
        const QSize shown = thumb.size();
        EXPECT_EQ(shown, thumb.ShownSize());
        EXPECT_LE(shown.width(), room.width() / 3);
        EXPECT_LE(shown.height(), room.height() / 3);
        if (cw <= room.width() / 3 && ch <= room.height() / 3) {
            EXPECT_EQ(shown, QSize(cw, ch)) << "a cell that fits is shown as it is";
        } else {
            // One of the two sides reaches the limit; the aspect ratio is kept to a pixel.
            EXPECT_TRUE(shown.width() >= room.width() / 3 - 1 ||
                        shown.height() >= room.height() / 3 - 1);
            EXPECT_LE(std::abs(shown.width() * ch - shown.height() * cw), std::max(cw, ch));
        }
        // The fit is the cell's: a 4:1 picture across the cell's width.
        const TFitBounds fitted = thumb.Fitted();
        EXPECT_EQ(fitted.width, cw);
        EXPECT_EQ(fitted.height, 100 * cw / 400);
        // Shown scaled: across the window's width, centred in the picture area above the
        // label band.
        const QRect image = thumb.Image1->geometry();
        EXPECT_EQ(image.left(), 0);
        EXPECT_EQ(image.width(), shown.width());
        const int pictureRows = thumb.PictureHeight() * shown.height() / ch;
        EXPECT_LT(thumb.PictureHeight(), ch) << "the label band is kept";
        EXPECT_LE(std::abs(image.center().y() - pictureRows / 2), 1);
        // The label at the bottom of the window, no wider than it.
        EXPECT_EQ(thumb.Image2->geometry().bottom(), shown.height() - 1);
        EXPECT_LE(thumb.Image2->width(), shown.width());
    }
}

// Where the spot of Image3 lies off the screen, the window comes onto it whole.
TEST_F(WindowPlaceTest, TheThumbnailWindowIsPlacedOnTheScreen) {
    TMainForm& m = *gui->MainForm;
    m.move(Available().right() - 500, Available().bottom() - 300);
    TempDir pics;
    ShowAPicture(m, pics);
    ASSERT_TRUE(gui->Thumb->isVisible());
    EXPECT_TRUE(Available().contains(gui->Thumb->frameGeometry()))
        << gui->Thumb->frameGeometry().x() << "," << gui->Thumb->frameGeometry().y();
}

// The View menu turns the window off (also at the next start) and on again.
TEST_F(WindowPlaceTest, TheViewMenuTurnsTheThumbnailWindowOff) {
    TMainForm* m = gui->MainForm.get();
    TempDir pics;
    ASSERT_TRUE(m->ThumbnailWindow1->isChecked());
    m->ThumbnailWindow1->trigger();
    ShowAPicture(*m, pics);
    EXPECT_FALSE(gui->Thumb->isVisible());
    m->close();
    const StringList lines = SplitLines(test::ReadFileText(home.File("zorvik.cfg")));
    EXPECT_NE(std::find(lines.begin() + 19, lines.end(), "thumbnail=0"), lines.end());

    gui.reset();
    gui = std::make_unique<GuiWindows>(Home(), home.Path());
    m = gui->MainForm.get();
    EXPECT_FALSE(m->ThumbnailWindow1->isChecked());
    ShowAPicture(*m, pics);
    EXPECT_FALSE(gui->Thumb->isVisible());
    m->ThumbnailWindow1->trigger();  // on: the picture it has shows at once
    EXPECT_TRUE(gui->Thumb->isVisible());
    m->ThumbnailWindow1->trigger();
    EXPECT_FALSE(gui->Thumb->isVisible());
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
