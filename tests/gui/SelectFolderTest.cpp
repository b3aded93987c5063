// SPDX-License-Identifier: MIT
// "Select Folder": Ok and Enter take the highlighted folder or a typed path, typing jumps to a
// name, and the dialog opens at the current output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/FolderList.h"
#include "gui/QtConvert.h"
#include "gui/SelDirDlg.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::FakeQuestions;
using test::GuiWindows;
using test::TempDir;

// Scans from the top and compares the whole text, case included, so the first of two equal names
// wins. The item still belongs to the list. A null result matters to callers: passed to
// setCurrentItem it clears the highlight, and Ok would then take the opened folder.
QListWidgetItem* EntryNamed(QListWidget* list, const QString& name) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == name) return list->item(i);
    }
    return nullptr;
}

// Folder a is opened with b and c below it. The list also holds the folder above a, so the parent
// can be picked by the last part of the temporary path.
TEST(SelectFolderTest, OkTakesTheHighlightedFolderElseTheOpenedOne) {
    TempDir tmp;
    fs::create_directories(tmp.File("a/b"));
    fs::create_directories(tmp.File("a/c"));
    FakeQuestions q;
    TDirSel dlg(q);
    struct Case {
        const char* what;
        QString highlight;  // empty: none highlighted
        std::string chosen;
    } cases[] = {
        {"a sub-folder", "c", tmp.File("a/c")},
        {"the parent", QStr(fs::path(tmp.Path()).filename().string()), tmp.Path()},
        {"none: the opened folder", "", tmp.File("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One dialog serves all three cases, and an accepted choice stays in it: after the first
        // case it stands at a/c. Without this reset the next case would not start from a.
        dlg.DirectoryListBox1->SetDirectory(QStr(tmp.File("a")));
        // Plays the user while ShowModal runs, so it must be set before that call. An ASSERT in
        // here leaves only the lambda; Ok is then not clicked.
        q.onModal = [&](QDialog&) {
            QListWidget* list = dlg.DirectoryListBox1;
            // After opening, the opened folder is the highlighted entry.
            ASSERT_EQ(list->currentItem()->text(), "a");
            if (c.highlight.isEmpty()) {
                // Opening a folder highlights it, so the case with no highlight has to be made by
                // hand.
                list->setCurrentItem(nullptr);
            } else {
                ASSERT_NE(EntryNamed(list, c.highlight), nullptr);
                list->setCurrentItem(EntryNamed(list, c.highlight));
            }
            dlg.Button1->click();
        };
        EXPECT_EQ(q.ShowModal(dlg), QDialog::Accepted);
        EXPECT_EQ(StdStr(dlg.Directory()), c.chosen);
        EXPECT_EQ(StdStr(dlg.PathEdit->text()), c.chosen);
    }
    EXPECT_TRUE(q.messages.empty());
}

// Every case starts with a opened, which is why the bare name b must come out as a/b. A line break
// at the end and the file URI form must not reach the chosen path.
TEST(SelectFolderTest, APathTypedOrPastedIsTaken) {
    TempDir tmp;
    fs::create_directories(tmp.File("home/Pictures/out"));
    fs::create_directories(tmp.File("a/b"));
    fs::create_directories(tmp.File("with space"));
    const QByteArray oldHome = qgetenv("HOME");
    // Makes ~ resolve inside the temporary folder, whatever the real home holds. The variable
    // counts for the whole process, so the old value is put back after the loop.
    qputenv("HOME", QByteArray::fromStdString(tmp.File("home")));
    struct Case {
        const char* what;
        QString typed;
        bool paste;          // pasted from the clipboard rather than typed
        bool enter;          // Enter in the field rather than Ok
        std::string chosen;  // empty: refused, the dialog stays on a
    } cases[] = {
        {"absolute", QStr(tmp.File("a/b")), false, false, tmp.File("a/b")},
        {"home folder", "~/Pictures/out", false, true, tmp.File("home/Pictures/out")},
        {"home alone", "~", false, true, tmp.File("home")},
        {"pasted with a line break", QStr(tmp.File("with space") + "\n"), true, true,
         tmp.File("with space")},
        {"a pasted file URI", QUrl::fromLocalFile(QStr(tmp.File("with space"))).toString(), true,
         false, tmp.File("with space")},
        {"relative to the opened folder", "b", false, true, tmp.File("a/b")},
        {"not there", QStr(tmp.File("missing")), false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeQuestions q;
        TDirSel dlg(q);
        dlg.DirectoryListBox1->SetDirectory(QStr(tmp.File("a")));
        bool stayedOpen = false;
        q.onModal = [&](QDialog& dialog) {
            dlg.PathEdit->setFocus();
            // The typed or pasted text must replace what the field holds, not be inserted into it.
            dlg.PathEdit->selectAll();
            // As the user types or pastes: the field knows it was edited.
            if (c.paste) {
                // Goes through the clipboard and Ctrl+V because QLineEdit::setText would clear the
                // modified flag and emit no textEdited.
                QGuiApplication::clipboard()->setText(c.typed);
                QTest::keyClick(dlg.PathEdit, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(dlg.PathEdit, c.typed);
            }
            if (c.enter) {
                QTest::keyClick(dlg.PathEdit, Qt::Key_Return);
            } else {
                dlg.Button1->click();
            }
            // Read here because accepting hides the dialog at once, while a refused path leaves it
            // on screen. After ShowModal has returned the two could not be told apart this way.
            stayedOpen = dialog.isVisible();
        };
        const int result = q.ShowModal(dlg);
        if (c.chosen.empty()) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(StdStr(dlg.Directory()), tmp.File("a"));
            ASSERT_EQ(q.messages.size(), 1u);
            // The text names the one refused path of the table; another refused case would need
            // its own expected message.
            EXPECT_EQ(q.messages[0], "Folder not found: " + tmp.File("missing"));
        } else {
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(StdStr(dlg.Directory()), c.chosen);
            EXPECT_TRUE(q.messages.empty());
        }
    }
    qputenv("HOME", oldHome);
}

TEST(SelectFolderTest, TypingAFolderNameJumpsToIt) {
    TempDir tmp;
    // gamma and golf share their first letter, so "go" reaches golf only if both keys count as one
    // prefix.
    for (const char* name : {"alpha", "beta", "gamma", "golf"})
        fs::create_directory(tmp.File(name));
    FakeQuestions q;
    TDirSel dlg(q);
    dlg.DirectoryListBox1->SetDirectory(QStr(tmp.Path()));
    q.onModal = [&](QDialog&) {
        QListWidget* list = dlg.DirectoryListBox1;
        // The entries are the bare names (the indentation is drawn, not typed).
        for (int i = 0; i < list->count(); ++i)
            EXPECT_FALSE(list->item(i)->text().startsWith(' ')) << StdStr(list->item(i)->text());
        list->setFocus();
        QTest::keyClicks(list, "go");
        EXPECT_EQ(list->currentItem()->text(), "golf");
        // No button is clicked in this test, so the Accepted result below can come only from this
        // key.
        QTest::keyClick(list, Qt::Key_Return);  // Enter accepts the highlighted folder
    };
    EXPECT_EQ(q.ShowModal(dlg), QDialog::Accepted);
    EXPECT_EQ(StdStr(dlg.Directory()), tmp.File("golf"));
}

TEST(SelectFolderTest, ItOpensAtTheCurrentOutputFolder) {
    TempDir home;
    fs::create_directories(home.File("out/sub"));
    fs::create_directories(home.File("elsewhere"));
    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    // Moves the dialog away first; otherwise opening at out could not be told from staying where
    // it was.
    gui.DirSel->DirectoryListBox1->SetDirectory(QStr(home.File("elsewhere")));
    m.OutpuFolder->setText(QStr(home.File("out")));
    QString openedAt;
    gui.questions.onModal = [&](QDialog&) {
        // Recorded before the click below, which changes the folder to out/sub.
        openedAt = gui.DirSel->Directory();
        gui.DirSel->DirectoryListBox1->setCurrentItem(
            EntryNamed(gui.DirSel->DirectoryListBox1, "sub"));
        gui.DirSel->Button1->click();
    };
    m.SpeedButton1Click();
    EXPECT_EQ(StdStr(openedAt), home.File("out"));
    EXPECT_EQ(StdStr(m.OutpuFolder->text()), home.File("out/sub"));
    // An output folder that is not there: the dialog opens where it was.
    m.OutpuFolder->setText(QStr(home.File("missing")));
    // Only records and presses nothing, so the dialog ends without a choice. It still stands at
    // out/sub from the first round, and the missing path stays in the field as typed.
    gui.questions.onModal = [&](QDialog&) { openedAt = gui.DirSel->Directory(); };
    m.SpeedButton1Click();
    EXPECT_EQ(StdStr(openedAt), home.File("out/sub"));
    EXPECT_EQ(StdStr(m.OutpuFolder->text()), home.File("missing")) << "cancelled";
}

}  // namespace
}  // namespace zorvik
