// SPDX-License-Identifier: MIT
// The main window and its dialogs as used day to day: the keyboard, the status line, the count
// labels, the caption colour and Enter in the folder lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/CaptionFontDialog.h"
#include "gui/FolderList.h"
#include "gui/QtConvert.h"
#include "gui/ThumbWindow.h"
#include "gui/UpDown.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::FakeQuestions;
using test::GuiWindows;
using test::TempDir;

class DailyUseTest : public ::testing::Test {
protected:
    DailyUseTest() : gui(home.Path() + "/", home.Path()), m(gui.MainForm.get()) {}
    void FillList(int n) {
        for (int i = 0; i < n; ++i) m->FList.Add("/pictures/" + std::to_string(i) + ".jpg");
        m->SyncListBox();
        m->UpdateCounts();
    }
    // Shortcuts need the main window to be the active one.
    void Activate() {
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    }

    TempDir home;
    GuiWindows gui;
    TMainForm* m;
};

// Enter on a highlighted folder opens it and keeps the dialog open; OK then takes the folder
// opened, not the one open before.
TEST(FolderListKeysTest, EnterOpensTheHighlightedFolderAndKeepsTheDialogOpen) {
    TempDir tmp;
    fs::create_directories(tmp.File("a/b"));
    test::WriteFileText(tmp.File("a/b/pic.jpg"), "x");
    FakeQuestions q;
    TDirSel dirSel(q);
    TOpenForm openForm;
    openForm.SetMask("*.jpg");
    struct Case {
        const char* name;
        QDialog* dialog;
        TFolderList* list;
        QPushButton* ok;
        std::function<QString()> directory;
    } cases[] = {
        {"Select Folder", &dirSel, dirSel.DirectoryListBox1, dirSel.Button1,
         [&] { return dirSel.Directory(); }},
        {"Select Picture", &openForm, openForm.DirectoryListBox1, openForm.OKbutton,
         [&] { return openForm.Directory(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.list->SetDirectory(QStr(tmp.File("a")));
        bool stayedOpen = false;
        QString opened;
        q.onModal = [&](QDialog& dialog) {
            c.list->setFocus();
            QTest::keyClick(c.list, Qt::Key_Down);  // highlights b, below a
            ASSERT_EQ(c.list->currentItem()->text().trimmed(), "b");
            QTest::keyClick(c.list, Qt::Key_Return);
            QApplication::processEvents();
            stayedOpen = dialog.isVisible();
            opened = c.directory();
            c.ok->click();
        };
        EXPECT_EQ(q.ShowModal(*c.dialog), QDialog::Accepted);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(StdStr(opened), tmp.File("a/b"));
        EXPECT_EQ(StdStr(c.directory()), tmp.File("a/b"));
    }
    // The picture dialog offers the files of the folder opened with Enter.
    ASSERT_EQ(openForm.FileListBox1->count(), 1);
    EXPECT_EQ(openForm.FileListBox1->item(0)->text(), "pic.jpg");
}

TEST_F(DailyUseTest, StatusTextsStayWhenMenusOpen) {
    const QString startText = m->StatusBar1->currentMessage();
    ASSERT_FALSE(startText.isEmpty());
    // What a menu and a hovered control send: an empty status tip.
    for (QWidget* w : {static_cast<QWidget*>(m->menuBar()), static_cast<QWidget*>(m->ListBox1)}) {
        QStatusTipEvent tip("");
        QApplication::sendEvent(w, &tip);
        EXPECT_EQ(m->StatusBar1->currentMessage(), startText);
    }
    m->WMDropFiles({"/p/a.jpg"});
    m->ImageList1->popup(m->mapToGlobal(QPoint(10, 10)));
    m->ImageList1->setActiveAction(m->ClearAll1);
    QApplication::processEvents();
    m->ImageList1->hide();
    EXPECT_EQ(m->StatusBar1->currentMessage(), "1 files add");
}

TEST_F(DailyUseTest, CountLabelsShowTheWholeText) {
    for (int n : {100, 1000}) {
        m->ClearAll1Click();
        FillList(n);
        for (QLabel* label : {m->ImageCountLabel, m->FileCountLabel}) {
            SCOPED_TRACE(StdStr(label->text()));
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_GE(label->x(), 0);
            // Clear of the "Make !" and "View Only" buttons.
            EXPECT_LE(label->geometry().right(), m->Button1->x());
        }
        EXPECT_EQ(m->ImageCountLabel->text(), QString::number(n) + " Images");
    }
}

TEST(CaptionFontDialogTest, TheColourIsChosenWithTheFont) {
    Font start = DefaultCaptionFont();
    start.height = 20;
    start.color = clRed;
    TCaptionFontDialog dialog(start);
    std::vector<TColor> offered;
    std::optional<TColor> answer;
    dialog.ChooseColor = [&](TColor& color) {
        offered.push_back(color);
        if (!answer) return false;
        color = *answer;
        return true;
    };
    dialog.ColorButton->click();  // cancelled: the colour stays
    EXPECT_EQ(dialog.ChosenFont().color, clRed);
    answer = clBlue;
    dialog.ColorButton->click();
    QFont bigger = dialog.FontChooser->currentFont();
    bigger.setPointSize(18);  // 24 pixels
    dialog.FontChooser->setCurrentFont(bigger);
    const Font chosen = dialog.ChosenFont();
    EXPECT_EQ(chosen.color, clBlue);
    EXPECT_EQ(chosen.height, 24);
    EXPECT_EQ(chosen.charset, start.charset);
    EXPECT_EQ(offered, (std::vector<TColor>{clRed, clRed}));
    // The dialog has OK and Cancel of its own; Qt's inner chooser shows none.
    EXPECT_TRUE(dialog.FontChooser->testOption(QFontDialog::NoButtons));
}

// A thumbnail window closed with its close button comes back with the next picture shown, and a
// photo is shown upright unless "Auto-Rotate Photos" is off.
TEST_F(DailyUseTest, TheClosedThumbnailComesBackAndShowsPhotosUpright) {
    TempDir pics;
    test::Bytes samples(8 * 4 * 3, 100);
    test::WriteFileBytes(
        pics.File("phone.png"),
        test::WithPngChunks(test::MakePng(8, 4, 2, samples), {{"eXIf", test::ExifBlock(6)}}));
    m->WMDropFiles({pics.File("phone.png")});
    gui.Thumb->close();
    QApplication::processEvents();
    ASSERT_FALSE(gui.Thumb->isVisible());
    const auto showFirst = [&] {
        m->FList.SetItemIndex(0);
        m->SyncListBox();
        m->ListBox1Click();
    };
    showFirst();
    EXPECT_TRUE(gui.Thumb->isVisible());
    EXPECT_EQ(gui.Thumb->Picture().Width(), 4);
    EXPECT_EQ(gui.Thumb->Picture().Height(), 8);
    ASSERT_TRUE(m->AutoRotate1->isChecked());
    m->AutoRotate1->trigger();
    EXPECT_FALSE(m->Options().autoOrient);
    showFirst();
    EXPECT_EQ(gui.Thumb->Picture().Width(), 8);
    EXPECT_EQ(gui.Thumb->Picture().Height(), 4);
    // The other items are on by default and reach the options.
    for (QAction* item : {m->ColorProfiles1, m->BlendAlpha1, m->SmoothScaling1, m->ElideLabels1}) {
        EXPECT_TRUE(item->isChecked()) << StdStr(item->text());
        item->trigger();
    }
    EXPECT_FALSE(m->Options().colorManage);
    EXPECT_FALSE(m->Options().blendAlpha);
    EXPECT_FALSE(m->Options().smooth);
    EXPECT_FALSE(m->Options().elideLabels);
}

// A name wider than the thumbnail window is shortened to it, like the labels of a sheet, and
// runs over both sides as designed once "Shorten Long File Names" is off.
TEST_F(DailyUseTest, TheThumbnailLabelIsShortenedToTheWindow) {
    TempDir pics;
    const std::string name =
        pics.File("IMG_20240101_123456_0042 harbour at dusk, the long way round.png");
    test::WriteFileBytes(name, test::SolidPng(40, 30, 10, 20, 30));
    m->WMDropFiles({name});
    m->FList.SetItemIndex(0);
    m->SyncListBox();
    m->ListBox1Click();
    ASSERT_TRUE(gui.Thumb->Image2->isVisible());
    EXPECT_LE(gui.Thumb->Image2->width(), gui.Thumb->CellWidth());
    ASSERT_TRUE(m->ElideLabels1->isChecked());
    m->ElideLabels1->trigger();
    EXPECT_GT(gui.Thumb->Image2->width(), gui.Thumb->CellWidth());
}

TEST_F(DailyUseTest, ShortcutsRunTheMenuCommands) {
    const std::pair<QAction*, QKeySequence> keys[] = {
        {m->Exit1, QKeySequence("Ctrl+Q")},
        {m->AddfromClipBoard1, QKeySequence("Ctrl+V")},
        {m->CleatSelected1, QKeySequence("Del")},
        {m->About1, QKeySequence("F1")},
    };
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), key) << StdStr(action->text());

    Activate();
    // Delete in the list: Clear Selected.
    FillList(3);
    m->ListBox1->setFocus();
    m->ListBox1->clearSelection();
    m->ListBox1->item(1)->setSelected(true);
    m->ListBox1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
    QTest::keyClick(m->ListBox1, Qt::Key_Delete);
    EXPECT_EQ(m->FList.Count(), 2);
    EXPECT_EQ(m->StatusBar1->currentMessage(), "1 lists removed");

    // Ctrl+V: names from the clipboard; in an edit it pastes into the edit instead.
    TempDir pics;
    const std::string name = pics.File("c.jpg");
    test::WriteFileText(name, "x");
    QGuiApplication::clipboard()->setText(QStr(name));
    m->ImageList1Click();
    QTest::keyClick(m->ListBox1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m->FList.Count(), 3);
    m->Prefix->setFocus();
    m->Prefix->clear();
    QTest::keyClick(m->Prefix, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m->FList.Count(), 3);
    EXPECT_EQ(StdStr(m->Prefix->text()), name);

    // Arrow keys in the Division edits step the columns and rows.
    m->DivX->setFocus();
    QTest::keyClick(m->DivX, Qt::Key_Up);
    EXPECT_EQ(m->DivX->text(), "9");
    EXPECT_EQ(gui.Thumb->CellWidth(), 640 / 9);
    m->DivY->setFocus();
    QTest::keyClick(m->DivY, Qt::Key_Down);
    QTest::keyClick(m->DivY, Qt::Key_Down);
    EXPECT_EQ(m->DivY->text(), "4");
    EXPECT_EQ(gui.Thumb->CellHeight(), 480 / 4);

    // F1: About; Ctrl+Q: Exit, which saves the settings.
    m->ListBox1->setFocus();
    QTest::keyClick(m->ListBox1, Qt::Key_F1);
    ASSERT_FALSE(gui.questions.dialogsShown.empty());
    EXPECT_EQ(gui.questions.dialogsShown.back(), gui.Version);
    QTest::keyClick(m->ListBox1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(m->isVisible());
    EXPECT_TRUE(fs::exists(home.File("zorvik.cfg")));
}

// Copying text enables Ctrl+V and the clipboard button at once, without the Image List menu
// being opened; a line naming a file is taken whole, a file URI decoded, and the status line
// counts the names refused.
TEST_F(DailyUseTest, FreshClipboardTextIsAddedAtOnceAndWhole) {
    TempDir pics;
    const std::string spaced = pics.File("Summer day, 1.jpg");
    const std::string arabic =
        pics.File("\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9.jpg");
    const std::string encoded = pics.File("a b#1.png");
    for (const std::string& name : {spaced, arabic, encoded}) test::WriteFileText(name, "x");

    Activate();
    m->ListBox1->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QApplication::processEvents();
    EXPECT_FALSE(m->AddfromClipBoard1->isEnabled());
    EXPECT_FALSE(m->ClipBoardButton->isEnabled());

    // What a file manager copies (a URI, non-ASCII left as it is), a plain name and a name that
    // is not there.
    clipboard->setText(QStr(spaced + "\n" + StdStr(QUrl::fromLocalFile(QStr(arabic)).toString()) +
                            "\n" + pics.File("gone.jpg") + "\n"));
    QApplication::processEvents();
    EXPECT_TRUE(m->AddfromClipBoard1->isEnabled());
    EXPECT_TRUE(m->ClipBoardButton->isEnabled());
    QTest::keyClick(m->ListBox1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m->FList.Items(), (StringList{spaced, arabic}));
    EXPECT_EQ(m->StatusBar1->currentMessage(), "2 files add, 1 name refused");
    ASSERT_EQ(m->ListBox1->count(), 2);
    EXPECT_EQ(m->ListBox1->item(1)->text(), QStr(arabic));

    // The tool button after the next copy: a fully escaped URI.
    clipboard->clear();
    QApplication::processEvents();
    EXPECT_FALSE(m->ClipBoardButton->isEnabled());
    clipboard->setText(QString::fromLatin1(QUrl::fromLocalFile(QStr(encoded)).toEncoded()));
    QApplication::processEvents();
    ASSERT_TRUE(m->ClipBoardButton->isEnabled());
    QTest::mouseClick(m->ClipBoardButton, Qt::LeftButton);
    EXPECT_EQ(m->FList.Items(), (StringList{spaced, arabic, encoded}));
    EXPECT_EQ(m->StatusBar1->currentMessage(), "1 files add");
}

// The preview reads its picture off the GUI thread: while a slow picture (a JPEG of many scans)
// is read the event loop keeps running, and Escape or closing the window cancels the read,
// leaving the thumbnail as it was; the window closes once the read has ended.
TEST_F(DailyUseTest, ThePreviewReadsOffTheGuiThreadAndCanBeCancelled) {
    TempDir pics;
    test::WriteFileBytes(pics.File("a.png"), test::SolidPng(40, 30, 10, 20, 30));
    test::WriteFileBytes(pics.File("b.jpg"), test::ManyScanJpeg(4096, 500));
    m->WMDropFiles({pics.File("a.png"), pics.File("b.jpg")});
    const auto showSlow = [&] {
        m->FList.SetItemIndex(0);
        m->SyncListBox();
        m->ListBox1Click();
        ASSERT_EQ(gui.Thumb->Picture().Width(), 40);
        m->FList.SetItemIndex(1);
        m->SyncListBox();
    };
    const auto escape = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m, &key);
    };
    const auto close = [&] {
        QCloseEvent event;
        QApplication::sendEvent(m, &event);
    };
    for (const auto& cancel : {std::function<void()>(escape), std::function<void()>(close)}) {
        showSlow();
        bool answered = false;
        QTimer::singleShot(0, m, [&] {
            answered = true;
            cancel();
        });
        m->ListBox1Click();
        EXPECT_TRUE(answered) << "no event was handled while the picture was read";
        EXPECT_EQ(gui.Thumb->Picture().Width(), 40) << "the cancelled read replaced the picture";
    }
    // The close asked for during the read comes once it has ended.
    QApplication::processEvents();
    EXPECT_FALSE(m->isVisible());
    // Left alone, the read gives its picture.
    m->show();
    showSlow();
    m->ListBox1Click();
    EXPECT_EQ(gui.Thumb->Picture().Width(), 4096);
}

}  // namespace
}  // namespace zorvik
