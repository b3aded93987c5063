// SPDX-License-Identifier: MIT
// Window places on a real X server under a window manager, where a window's frame (title bar and
// borders) is added by the window manager after the window is mapped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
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

// What xprop says about a property, of the root window (id 0) or of a window.
QString XProp(WId id, const char* property) {
    QProcess xprop;
    QStringList args;
    if (id == 0) {
        args << "-root";
    } else {
        args << "-id" << QString::number(id);
    }
    args << property;
    xprop.start("xprop", args);
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// The window ids a property lists ("... window id # 0x400003, 0x600007").
QList<WId> WindowIds(const QString& text) {
    QList<WId> ids;
    const QRegularExpression hex("0x[0-9a-fA-F]+");
    for (auto it = hex.globalMatch(text); it.hasNext();)
        ids << static_cast<WId>(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// The client windows from the bottom of the stack to its top, as the window manager keeps them.
QList<WId> Stacking() { return WindowIds(XProp(0, "_NET_CLIENT_LIST_STACKING")); }

// True once upper lies above lower in the window manager's stack.
bool WaitAbove(WId upper, WId lower) {
    return QTest::qWaitFor(
        [&] {
            const QList<WId> stack = Stacking();
            const qsizetype u = stack.indexOf(upper);
            const qsizetype l = stack.indexOf(lower);
            return u >= 0 && l >= 0 && u > l;
        },
        5000);
}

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

        // The thumbnail window, shown with its first picture, sits below the progress bar, over
        // the spot of Image3. The program takes the spot again once the window manager has
        // framed both windows, which it tells asynchronously: wait for that as well.
        TempDir pics;
        test::WritePicture(pics.File("a.png"), 64, 48, Qt::red);
        m.WMDropFiles({pics.File("a.png")});
        m.FList.SetItemIndex(0);
        m.SyncListBox();
        m.ListBox1Click();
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

// The thumbnail window is a tool window of the main window: above it, but covered by another
// program's window and by the sheet window when they are raised, as any window of a program is.
TEST(WindowPlaceX11Test, TheThumbnailWindowStaysAboveTheMainWindowOnly) {
    TempDir home;
    TempDir pics;
    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    TThumb& thumb = *gui.Thumb;
    WaitFramed(&m);
    EXPECT_FALSE(thumb.isVisible()) << "empty at start";
    test::WritePicture(pics.File("a.png"), 64, 48, Qt::red);
    m.WMDropFiles({pics.File("a.png")});
    m.FList.SetItemIndex(0);
    m.SyncListBox();
    m.ListBox1Click();
    ASSERT_TRUE(thumb.isVisible());
    WaitFramed(&thumb);
    EXPECT_EQ(WindowIds(XProp(thumb.winId(), "WM_TRANSIENT_FOR")), QList<WId>{m.winId()});
    EXPECT_FALSE(XProp(thumb.winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(WaitAbove(thumb.winId(), m.winId()));

    // Another program's window, mapped after it, covers it.
    const QList<WId> before = Stacking();
    QProcess other;
    other.start("xmessage", {"-geometry", "+400+300", "another program"});
    ASSERT_TRUE(other.waitForStarted(5000));
    WId otherId = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (WId id : Stacking()) {
                if (!before.contains(id)) otherId = id;
            }
            return otherId != 0;
        },
        5000))
        << "xmessage did not open";
    EXPECT_TRUE(WaitAbove(otherId, thumb.winId()));

    // The sheet window, shown and raised, covers it too.
    gui.Target->ShowOnScreen();
    WaitFramed(gui.Target);
    gui.Target->raise();
    EXPECT_TRUE(WaitAbove(gui.Target->winId(), thumb.winId()));

    // The main window raised again brings it along, above itself.
    m.raise();
    m.activateWindow();
    EXPECT_TRUE(WaitAbove(m.winId(), gui.Target->winId()));
    EXPECT_TRUE(WaitAbove(thumb.winId(), m.winId()));
    other.kill();
    other.waitForFinished(5000);
}

}  // namespace
}  // namespace zorvik
