// SPDX-License-Identifier: MIT
// The main window and its dialogs as used day to day: the keyboard, the status line, the count
// labels, the caption colour and Enter in the folder lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <vector>

#include "GuiFixture.h"
#include "gui/CaptionFontDialog.h"
#include "gui/FolderList.h"
#include "gui/PictureNameDelegate.h"
#include "gui/QtConvert.h"
#include "gui/ThumbWindow.h"
#include "gui/UpDown.h"
#include "platform/TextRenderer.h"
#include "sheets/SheetLayout.h"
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
    // The main window itself, not only a window that shares its activation (a done window shown
    // by the test is one: the main window then counts as active while its keys go elsewhere).
    void Activate() {
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m; }));
    }

    TempDir home;
    GuiWindows gui;
    TMainForm* m;
};

// Enter on a highlighted folder: in the picture dialog it opens the folder and keeps the dialog
// open, and OK then takes the folder opened, not the one open before; in Select Folder it takes
// the highlighted folder and closes the dialog, as Ok does.
TEST(FolderListKeysTest, EnterOnAHighlightedFolder) {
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
        bool enterCloses;
    } cases[] = {
        {"Select Folder", &dirSel, dirSel.DirectoryListBox1, dirSel.Button1,
         [&] { return dirSel.Directory(); }, true},
        {"Select Picture", &openForm, openForm.DirectoryListBox1, openForm.OKbutton,
         [&] { return openForm.Directory(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.list->SetDirectory(QStr(tmp.File("a")));
        bool stayedOpen = false;
        QString opened;
        q.onModal = [&](QDialog& dialog) {
            c.list->setFocus();
            QTest::keyClick(c.list, Qt::Key_Down);  // highlights b, below a
            ASSERT_EQ(c.list->currentItem()->text(), "b");
            QTest::keyClick(c.list, Qt::Key_Return);
            QApplication::processEvents();
            stayedOpen = dialog.isVisible();
            opened = c.directory();
            if (stayedOpen) c.ok->click();
        };
        EXPECT_EQ(q.ShowModal(*c.dialog), QDialog::Accepted);
        EXPECT_EQ(stayedOpen, !c.enterCloses);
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

// Return takes the font and Escape cancels from the chooser's fields and lists, closing the whole
// dialog (Qt's embedded chooser would close alone and leave the dialog empty).
TEST(CaptionFontDialogTest, ReturnAndEscapeCloseTheDialog) {
    struct Case {
        const char* what;
        int field;  // 0: the family edit, 1: the family list
        Qt::Key key;
        int result;
    } cases[] = {
        {"Return in the family edit", 0, Qt::Key_Return, QDialog::Accepted},
        {"Enter in the family list", 1, Qt::Key_Enter, QDialog::Accepted},
        {"Return in the family list", 1, Qt::Key_Return, QDialog::Accepted},
        {"Escape in the family edit", 0, Qt::Key_Escape, QDialog::Rejected},
        {"Escape in the family list", 1, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCaptionFontDialog dialog(DefaultCaptionFont());
        dialog.setResult(-1);
        dialog.open();
        QWidget* field = c.field == 0
                             ? static_cast<QWidget*>(dialog.FontChooser->findChild<QLineEdit*>())
                             : static_cast<QWidget*>(dialog.FontChooser->findChild<QListView*>());
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, c.key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_TRUE(dialog.FontChooser->isVisibleTo(&dialog)) << "the chooser stays in place";
    }
}

// The dialog opens on the caption font as the sheets draw it (the default face name resolves to
// an installed Japanese face), in its upright style, and OK without a change keeps the font as
// it was.
TEST(CaptionFontDialogTest, ItOpensOnTheCaptionFontAndOkKeepsIt) {
    Font serif = DefaultCaptionFont();
    serif.name = "DejaVu Serif";
    serif.height = 30;
    serif.bold = true;
    for (const Font& font : {DefaultCaptionFont(), serif}) {
        SCOPED_TRACE(font.name);
        TCaptionFontDialog dialog(font);
        const QFont shown = dialog.FontChooser->currentFont();
        EXPECT_EQ(StdStr(shown.family()), ResolvedFontFamily(font));
        EXPECT_TRUE(QFontDatabase::families().contains(shown.family()));
        EXPECT_EQ(shown.bold(), font.bold);
        EXPECT_EQ(shown.italic(), font.italic);
        EXPECT_EQ(dialog.ChosenFont(), font);
    }
    EXPECT_EQ(TCaptionFontDialog(serif).FontChooser->currentFont().family(), "DejaVu Serif");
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

// The thumbnail window is one cell as the sheet lays it out: a caption's band makes it lower, and
// the picture is fitted above the label band while labels are shown in bands of their own.
// "Labels and Caption over Pictures" gives the designed cell back.
TEST_F(DailyUseTest, TheThumbnailIsOneCellOfTheLayout) {
    TempDir pics;
    const std::string name = pics.File("tall.png");
    test::WriteFileBytes(name, test::SolidPng(30, 60, 10, 20, 30));
    m->WMDropFiles({name});
    m->FList.SetItemIndex(0);
    m->SyncListBox();
    m->ListBox1Click();
    TThumb& thumb = *gui.Thumb;
    const auto fitsTheLayout = [&] {
        const TSheetLayout layout = SheetLayout(m->Options());
        EXPECT_EQ(thumb.CellWidth(), layout.CellWidth());
        EXPECT_EQ(thumb.CellHeight(), layout.CellHeight());
        EXPECT_EQ(thumb.PictureHeight(), layout.PictureAreaHeight());
        // The tall picture takes the whole height of its area, and no more.
        EXPECT_EQ(thumb.Fitted().top, 0);
        EXPECT_EQ(thumb.Fitted().height, layout.PictureAreaHeight());
    };
    ASSERT_FALSE(m->OverlayLabels1->isChecked());
    EXPECT_FALSE(m->Options().overlayLabels);
    fitsTheLayout();
    EXPECT_EQ(thumb.CellHeight(), 80);
    EXPECT_LT(thumb.PictureHeight(), 80);

    gui.questions.inputAnswer = "Holiday";
    m->CaptionText1->trigger();
    fitsTheLayout();
    EXPECT_LT(thumb.CellHeight(), 80);

    m->OverlayLabels1->trigger();
    EXPECT_TRUE(m->Options().overlayLabels);
    fitsTheLayout();
    EXPECT_EQ(thumb.CellHeight(), 80);
    EXPECT_EQ(thumb.PictureHeight(), 80);

    m->OverlayLabels1->trigger();
    ASSERT_TRUE(m->ShowFileName->isEnabled());
    m->ShowFileName->click();
    EXPECT_FALSE(m->Options().showFileName);
    fitsTheLayout();
    EXPECT_EQ(thumb.PictureHeight(), thumb.CellHeight());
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

// Every menu, the menu bar included, and the main window's buttons with the menu bar: no two
// items share a mnemonic, so Alt and a letter always reach one item.
TEST_F(DailyUseTest, NoTwoItemsOfAMenuShareAMnemonic) {
    const auto mnemonic = [](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        return key.isEmpty() ? QString() : key.toString();
    };
    const auto checkUnique = [&](const QString& where, const QStringList& texts) {
        QStringList seen;
        for (const QString& text : texts) {
            const QString key = mnemonic(text);
            if (key.isEmpty()) continue;
            EXPECT_FALSE(seen.contains(key))
                << StdStr(where) << ": " << StdStr(text) << " repeats " << StdStr(key);
            seen << key;
        }
    };
    std::vector<QMenu*> menus;
    QStringList bar;
    for (QAction* a : m->menuBar()->actions()) {
        bar << a->text();
        if (a->menu()) menus.push_back(a->menu());
    }
    checkUnique("menu bar", bar);
    int walked = 0;
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        ++walked;
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            texts << a->text();
            EXPECT_FALSE(mnemonic(a->text()).isEmpty()) << StdStr(a->text()) << " has no letter";
            if (a->menu()) menus.push_back(a->menu());
        }
        checkUnique(menu->title(), texts);
    }
    EXPECT_GE(walked, 6);  // File, Image List, Sheet and its Caption Position, View, Help
    checkUnique("main window", bar + QStringList{m->Button1->text(), m->Button2->text()});
    EXPECT_EQ(mnemonic(m->Button1->text()), "Alt+M");
    EXPECT_EQ(mnemonic(m->Button2->text()), "Alt+O");
}

// The menu bar's Sheet menu is the preview's pop-up menu: the same items, also those added
// later. Shift+F10 and the Menu key open it as the pop-up, but in an edit, which has its own.
TEST_F(DailyUseTest, TheSheetMenuHoldsThePopUpMenuAndTheKeysOpenIt) {
    QMenu* sheet = nullptr;
    for (QAction* a : m->menuBar()->actions()) {
        if (a->text() == "&Sheet") sheet = a->menu();
    }
    ASSERT_EQ(sheet, m->PanelPopupMenu);
    for (QAction* item : {m->SetBackgroundColor1, m->FilenameBackGroundColor1, m->CaptionText1,
                          m->CaptionFont1, m->SmoothScaling1, m->PluginsInProcess1})
        EXPECT_TRUE(sheet->actions().contains(item)) << StdStr(item->text());
    QAction* later = m->PanelPopupMenu->addAction("&Later Item");
    EXPECT_TRUE(sheet->actions().contains(later));
    m->PanelPopupMenu->removeAction(later);
    // Chosen from the menu bar, an item runs its command.
    gui.questions.colorAnswer = clRed;
    m->menuBar()->setActiveAction(m->PanelPopupMenu->menuAction());
    QApplication::processEvents();
    ASSERT_TRUE(sheet->isVisible());
    sheet->setActiveAction(m->SetBackgroundColor1);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(m->Options().backgroundColor, clRed);

    Activate();
    struct Case {
        const char* what;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {"Menu key in the list", m->ListBox1, Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10 in the list", m->ListBox1, Qt::Key_F10, Qt::ShiftModifier, true},
        {"Shift+F10 on a check box", m->GrayScale, Qt::Key_F10, Qt::ShiftModifier, true},
        {"Menu key in the read-only columns edit", m->DivX, Qt::Key_Menu, Qt::NoModifier, true},
        {"Menu key in the prefix edit", m->Prefix, Qt::Key_Menu, Qt::NoModifier, false},
        {"F10 alone", m->ListBox1, Qt::Key_F10, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(m->PanelPopupMenu->isVisible(), c.opens);
        m->PanelPopupMenu->hide();
    }
}

// Ctrl+Enter and Alt+M make the sheets, Alt+O shows View Only.
TEST_F(DailyUseTest, MakeAndViewOnlyFromTheKeyboard) {
    TempDir pics;
    StringList names;
    for (int i = 0; i < 3; ++i) {
        names.push_back(pics.File("k" + std::to_string(i) + ".png"));
        test::WritePicture(names.back(), 32, 24, Qt::blue);
    }
    m->WMDropFiles(names);
    m->UpDown1->SetPosition(2);
    m->UpDown2->SetPosition(2);
    m->Prefix->setText("K");
    Activate();
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* sheet;
    } cases[] = {
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "K-00000.jpg"},
        {"Ctrl+Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "K-00001.jpg"},
        {"Alt+M", Qt::Key_M, Qt::AltModifier, "K-00002.jpg"},
    };
    // A button's letter clicks it the way a button is clicked from the keyboard: animated, once
    // the event loop runs again. (The done window shown by the test does not give the
    // activation back as a modal loop does.)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activate();
        m->ListBox1->setFocus();
        QTest::keyClick(m->ListBox1, c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(home.File(c.sheet)); }, 5000));
    }
    EXPECT_EQ(gui.questions.dialogsShown.size(), 3u);
    EXPECT_FALSE(gui.Target->isVisible());
    Activate();
    m->ListBox1->setFocus();
    QTest::keyClick(m->ListBox1, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gui.Target->isVisible(); }, 5000));
    EXPECT_FALSE(fs::exists(home.File("K-00003.jpg")));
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
    EXPECT_EQ(FullNameOf(m->ListBox1->item(1)), QStr(arabic));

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
