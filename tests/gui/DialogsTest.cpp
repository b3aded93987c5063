// SPDX-License-Identifier: MIT
// The folder, picture, version and output-done windows, answered without a modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <filesystem>

#include "FakeQuestions.h"
#include "gui/DoneWindow.h"
#include "gui/FolderList.h"
#include "gui/OpenDialog.h"
#include "gui/QtConvert.h"
#include "gui/SelDirDlg.h"
#include "gui/VersionPicture.h"
#include "gui/VersionWindow.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::FakeQuestions;
using test::TempDir;
using test::WriteFileText;

// The masks are separated by semicolons. The picture tests need .gif to stay out of this list,
// since c.gif and skip.gif are the files that must be filtered away.
const QString kBuiltInMask = "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png";

// The caller's side of the folder dialog: show it, pick dir, press the button.
struct DirSelCase {
    // Goes to SCOPED_TRACE, so a failed check in the loop tells which row it came from.
    const char* name;
    std::string folder;  // "@" stands for the temporary folder
    bool ok;
    int expectedResult;
    std::string expectedDirectory;  // "@" as above; "" = the folder before showing
};

TEST(DirSelTest, OkHandsOverTheFolderAndCancelLeavesIt) {
    TempDir tmp;
    fs::create_directory(tmp.File("Sub"));
    // Only a leading "@" is replaced: "@/Sub/" becomes the temporary path followed by "/Sub/",
    // while "/" passes through unchanged.
    auto expand = [&](const std::string& s) {
        return s.empty() ? s : (s[0] == '@' ? tmp.Path() + s.substr(1) : s);
    };
    // Directory() is expected in cleaned form: "@/Sub/" loses its trailing slash and
    // "@/Sub/../Sub" collapses to "@/Sub". The root is the one folder that keeps its slash.
    const DirSelCase cases[] = {
        {"root gives /", "/", true, QDialog::Accepted, "/"},
        {"sub folder without trailing /", "@/Sub/", true, QDialog::Accepted, "@/Sub"},
        {"dotted path is cleaned", "@/Sub/../Sub", true, QDialog::Accepted, "@/Sub"},
        {"cancel", "@/Sub", false, QDialog::Rejected, "@/Sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQuestions q;
        TDirSel dlg(q);
        // The hook plays the user while ShowModal runs: it picks the folder and presses one of the
        // buttons. In the cancel row the folder picked here is still reported afterwards, so a
        // caller has to go by the result code and not by Directory().
        q.onModal = [&](QDialog&) {
            dlg.DirectoryListBox1->SetDirectory(QStr(expand(c.folder)));
            (c.ok ? dlg.Button1 : dlg.Button2)->click();
        };
        EXPECT_EQ(q.ShowModal(dlg), c.expectedResult);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(StdStr(dlg.Directory()), expand(c.expectedDirectory));
    }
}

TEST(DirSelTest, ActivatingAnEntryMovesIntoItAndTheFolderIsKeptBetweenUses) {
    TempDir tmp;
    fs::create_directories(tmp.File("a/b"));
    FakeQuestions q;
    TDirSel dlg(q);
    dlg.DirectoryListBox1->SetDirectory(QStr(tmp.File("a")));
    QListWidget* list = dlg.DirectoryListBox1;
    QListWidgetItem* sub = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        // Entries are compared without surrounding blanks. If no entry matches, sub stays null and
        // the assertion below ends the test before the signal is sent with a null item.
        if (list->item(i)->text().trimmed() == "b") sub = list->item(i);
    }
    ASSERT_NE(sub, nullptr);
    emit list->itemActivated(sub);
    // Delivers events that the activation may have posted, so that a deferred folder change is
    // finished before Directory() is read.
    QApplication::processEvents();
    EXPECT_EQ(StdStr(dlg.Directory()), tmp.File("a/b"));
    // The root entry is the first line of every chain.
    emit list->itemActivated(list->item(0));
    QApplication::processEvents();
    EXPECT_EQ(StdStr(dlg.Directory()), "/");

    dlg.DirectoryListBox1->SetDirectory(QStr(tmp.File("a/b")));
    q.onModal = [&](QDialog&) { dlg.Button2->click(); };
    // Shown twice on purpose: the folder has to survive the first showing and its Cancel, and then
    // a second showing as well.
    q.ShowModal(dlg);
    q.ShowModal(dlg);
    EXPECT_EQ(StdStr(dlg.Directory()), tmp.File("a/b"));
}

TEST(DirSelTest, AVanishedFolderFallsBackToTheRootOnShowing) {
    FakeQuestions q;
    TDirSel dlg(q);
    {
        // Lives only in this inner block, so the folder is removed while the dialog still has it
        // as its current one.
        TempDir tmp;
        fs::create_directory(tmp.File("gone"));
        dlg.DirectoryListBox1->SetDirectory(QStr(tmp.File("gone")));
    }
    // No hook is set, so the move to the root can only come from showing the dialog. The check on
    // messages demands that it happens silently.
    q.ShowModal(dlg);
    EXPECT_EQ(StdStr(dlg.Directory()), "/");
    EXPECT_TRUE(q.messages.empty());
}

struct MakeFolderCase {
    const char* name;
    // An empty string is a different answer from nullopt: it still leads to an attempt and to a
    // message, while Cancel leads to neither.
    std::optional<std::string> answer;  // nullopt: Cancel
    bool created;                       // the folder "@/<answer>" exists afterwards and is current
    std::string message;                // path after "Cannot create "; "@" = the temporary folder
};

TEST(DirSelTest, MakeFolderCreatesOneLevelOrSaysWhyNot) {
    const MakeFolderCase cases[] = {
        {"new folder", "Fresh", true, ""},
        {"empty name tries the folder itself", "", false, "@/"},
        {"existing folder", "Old", false, "@/Old"},
        {"only one level", "x/y", false, "@/x/y"},
        {"cancel", std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        fs::create_directory(tmp.File("Old"));
        FakeQuestions q;
        q.inputAnswer = c.answer;
        TDirSel dlg(q);
        dlg.DirectoryListBox1->SetDirectory(QStr(tmp.Path()));
        // Triggers the action directly, without opening the popup menu. The name comes from
        // q.inputAnswer instead of an input box.
        dlg.MakeFolder1->trigger();

        ASSERT_EQ(q.inputCaptions.size(), 1u);
        EXPECT_EQ(q.inputCaptions[0], "New Folder|Folder Name");
        EXPECT_EQ(q.inputInitial[0], "");
        if (c.created) {
            // The answer is dereferenced here, so a row may set created only if it also has an
            // answer.
            EXPECT_TRUE(fs::is_directory(tmp.File(*c.answer)));
            EXPECT_EQ(StdStr(dlg.Directory()), tmp.File(*c.answer));
            EXPECT_TRUE(q.messages.empty());
        } else {
            // After a failure the dialog stays in the folder it was in, even when the name asked
            // for already exists, as with "Old".
            EXPECT_EQ(StdStr(dlg.Directory()), tmp.Path());
            if (c.message.empty()) {
                EXPECT_TRUE(q.messages.empty());
            } else {
                ASSERT_EQ(q.messages.size(), 1u);
                // For "x/y" the expected text is "Cannot create ", the temporary path and "/x/y":
                // the message names the full path, not just the part that was typed.
                EXPECT_EQ(q.messages[0], "Cannot create " + tmp.Path() + c.message.substr(1));
            }
        }
        // Matters for the "x/y" row: creating the missing parent on the way would leave "x" behind
        // even if the call then reported a failure.
        EXPECT_FALSE(fs::exists(tmp.File("x")));
    }
}

TEST(DirSelTest, MoveToDatabaseFolderIsAlwaysDisabled) {
    FakeQuestions q;
    TDirSel dlg(q);
    // Enabled first, so that the disabled state found below must have been set by the aboutToShow
    // handler and not merely left from construction.
    dlg.HomeFolder1->setEnabled(true);
    emit dlg.PopupMenu1->aboutToShow();
    EXPECT_FALSE(dlg.HomeFolder1->isEnabled());
    EXPECT_EQ(dlg.MakeFolder1->text(), "Make Folder...");
    EXPECT_EQ(dlg.HomeFolder1->text(), "Move to Database Folder");
}

// Returns the texts in list order, so comparing the result checks the sorting as well as the
// contents.
QStringList Entries(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

// A mask has to cover the whole name: e.bmp.txt does not pass *.bmp, but passes *.bmp.txt. Case is
// ignored for the order too, since a case-sensitive sort would put B.PNG before a.jpg.
TEST(OpenFormTest, TheMaskPicksPicturesWithoutRegardToCase) {
    TempDir tmp;
    for (const char* name : {"a.jpg", "B.PNG", "c.gif", "d.Jpeg", "noext", "e.bmp.txt"})
        WriteFileText(tmp.File(name), "x");
    fs::create_directory(tmp.File("folder.jpg"));  // folders are never offered as files

    struct Case {
        const char* name;
        QString mask;
        QStringList expected;
    } cases[] = {
        {"built-in masks", kBuiltInMask, {"a.jpg", "B.PNG", "d.Jpeg"}},
        {"one mask", "*.gif", {"c.gif"}},
        {"question mark", "?.PNG", {"B.PNG"}},
        {"blanks around masks", " *.gif ; *.bmp.txt", {"c.gif", "e.bmp.txt"}},
    };
    FakeQuestions q;
    TOpenForm dlg;
    dlg.SetDirectory(QStr(tmp.Path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all rows, so the list must be rebuilt on showing, with nothing left
        // over from the previous mask.
        dlg.SetMask(c.mask);
        q.ShowModal(dlg);
        EXPECT_EQ(Entries(dlg.FileListBox1), c.expected);
    }
}

TEST(OpenFormTest, SelectAllThenOkHandsEveryFileOverAndCancelNone) {
    TempDir tmp;
    for (const char* name : {"1.jpg", "2.png", "3.bmp", "skip.gif"})
        WriteFileText(tmp.File(name), "x");
    FakeQuestions q;
    TOpenForm dlg;
    dlg.SetDirectory(QStr(tmp.Path()));
    dlg.SetMask(kBuiltInMask);

    q.onModal = [&](QDialog&) {
        // One file is already selected when SelectAll is pressed. It must still appear just once
        // in the result, in its list position.
        dlg.FileListBox1->item(1)->setSelected(true);
        dlg.SelectAll->click();
        dlg.OKbutton->click();
    };
    ASSERT_EQ(q.ShowModal(dlg), QDialog::Accepted);
    // The names come without a path; a caller has to combine them with Directory().
    EXPECT_EQ(dlg.SelectedFiles(), (QStringList{"1.jpg", "2.png", "3.bmp"}));
    EXPECT_EQ(StdStr(dlg.Directory()), tmp.Path());

    // Showing again starts with nothing selected; Cancel after picking hands nothing over.
    q.onModal = [&](QDialog&) {
        // The previous showing ended with three files selected, so an empty selection here proves
        // that showing clears it.
        EXPECT_TRUE(dlg.SelectedFiles().isEmpty());
        dlg.FileListBox1->item(0)->setSelected(true);
        dlg.Cancelbutton->click();
    };
    EXPECT_EQ(q.ShowModal(dlg), QDialog::Rejected);
    EXPECT_TRUE(dlg.OKbutton->isDefault());
}

TEST(OpenFormTest, VanishedFoldersKeepOrFallBack) {
    TempDir tmp;
    fs::create_directory(tmp.File("keep"));
    FakeQuestions q;
    TOpenForm dlg;
    dlg.SetDirectory(QStr(tmp.File("keep")));
    // A start folder that is not there: the dialog stays where it was.
    EXPECT_THROW(dlg.SetDirectory(QStr(tmp.File("missing"))), EFileError);
    EXPECT_EQ(StdStr(dlg.Directory()), tmp.File("keep"));
    // Its own folder gone too: showing falls back to the root.
    fs::remove(tmp.File("keep"));
    q.ShowModal(dlg);
    EXPECT_EQ(StdStr(dlg.Directory()), "/");
}

TEST(OpenFormTest, ContextMenuItemIsAlwaysDisabled) {
    TOpenForm dlg;
    // Switched on beforehand so that only the aboutToShow handler can account for the disabled
    // state.
    dlg.MovetoDatabaseFolder1->setEnabled(true);
    emit dlg.PopupMenu1->aboutToShow();
    EXPECT_FALSE(dlg.MovetoDatabaseFolder1->isEnabled());
}

TEST(VersionTest, ShowsTheSameContentEveryTime) {
    FakeQuestions q;
    TVersion dlg;
    EXPECT_EQ(dlg.windowTitle(), "Version Info");
    // Taken before the first showing as the reference for the loop, which would notice a picture
    // that changes or is drawn over itself with each showing.
    const QImage first = dlg.Image1->pixmap().toImage();
    // Stops the test if there is no picture, because two null images compare equal and the loop
    // would then prove nothing.
    ASSERT_EQ(first.size(), QSize(299, 168));
    for (int i = 0; i < 2; ++i) {
        q.onModal = [&](QDialog&) { dlg.Button1->click(); };
        EXPECT_EQ(q.ShowModal(dlg), QDialog::Accepted);
        EXPECT_EQ(dlg.Image1->pixmap().toImage(), first);
    }
    // Only the beginning is checked, so the version itself can change without touching this test.
    EXPECT_TRUE(VersionText().startsWith("Zorvik "));
}

// The path is the folder text, a "/" and the line text, joined without cleaning. A folder ending
// in "/" therefore gives "//THUMB-00000.jpg".
TEST(DoneWindowTest, DoubleClickOpensListedFilesAndIgnoresMissingOnes) {
    TempDir tmp;
    WriteFileText(tmp.File("THUMB-00000.jpg"), "x");
    struct Case {
        const char* name;
        std::string folder;  // "@" = the temporary folder
        int line;            // -1: no current line
        std::string opened;  // "" = nothing opened
    } cases[] = {
        {"written sheet", "@", 0, "@/THUMB-00000.jpg"},
        {"folder with trailing / keeps the doubled separator", "@/", 0, "@//THUMB-00000.jpg"},
        {"failed sheet", "@", 1, ""},
        {"no current line", "@", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tdonewin win;
        std::vector<QString> opened;
        // Replaces the real opener, so the test records the path instead of starting a viewer.
        win.opener = [&](const QString& f) {
            opened.push_back(f);
            return true;
        };
        const QString folder = QStr(tmp.Path() + c.folder.substr(1));
        win.FolderEdit->setText(folder);
        win.ListBox1->addItem("THUMB-00000.jpg");
        // The line text with its suffix is not the name of a file on disk, so the click must not
        // reach the opener.
        win.ListBox1->addItem("THUMB-00001.jpg... failed");
        win.ListBox1->setCurrentRow(c.line);
        // Counted before and after the click to show that a line which cannot be opened brings up
        // no message box or other new window.
        const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
        win.ListBox1Click();
        EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
        if (c.opened.empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(StdStr(opened[0]), tmp.Path() + c.opened.substr(1));
        }
    }
}

TEST(DoneWindowTest, CaptionsAndReadOnlyFolder) {
    Tdonewin win;
    EXPECT_EQ(win.windowTitle(), "Output done !");
    EXPECT_EQ(win.Label1->text(), "Folder at");
    EXPECT_EQ(win.Label2->text(), "File(s)");
    EXPECT_EQ(win.OKButton1->text(), "Ok");
    // Read-only stops typing but not setText, which is how the folder gets into the field in the
    // test above.
    EXPECT_TRUE(win.FolderEdit->isReadOnly());
    FakeQuestions q;
    q.onModal = [&](QDialog&) { win.OKButton1->click(); };
    EXPECT_EQ(q.ShowModal(win), QDialog::Accepted);
}

}  // namespace
}  // namespace zorvik
