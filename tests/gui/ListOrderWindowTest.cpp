// SPDX-License-Identifier: MIT
// The order of the picture list in the main window: entries moved by keys and by dragging, the
// Sort menu, and Clear All taken back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <ctime>
#include <set>

#include "GuiFixture.h"
#include "gui/PictureNameDelegate.h"
#include "gui/QtConvert.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "gui/UpDown.h"
#include "platform/Bitmap.h"

namespace zorvik {
namespace {

using test::GuiWindows;
using test::TempDir;
using test::WritePicture;

class ListOrderWindowTest : public ::testing::Test {
protected:
    ListOrderWindowTest() : gui(home.Path() + "/", home.Path()), m(gui.MainForm.get()) {}
    // Pictures p<i>.png of distinct colours, dropped in the order given.
    void AddPictures(const std::vector<int>& numbers) {
        StringList names;
        for (int i : numbers) {
            names.push_back(pics.File("p" + std::to_string(i) + ".png"));
            WritePicture(names.back(), 8, 8, QColor::fromHsv(i * 20 % 360, 255, 255));
        }
        m->WMDropFiles(names);
    }
    // The file names as the list box shows them, and as the list holds them: always the same.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (int row = 0; row < m->ListBox1->count(); ++row) {
            shown.push_back(StdStr(m->ListBox1->item(row)->text()));
            EXPECT_EQ(StdStr(FullNameOf(m->ListBox1->item(row))), m->FList.Item(row));
            EXPECT_EQ(m->ListBox1->item(row)->isSelected(), m->FList.Selected(row));
        }
        EXPECT_EQ(m->ListBox1->currentRow(), m->FList.ItemIndex());
        return shown;
    }
    void Select(const std::vector<int>& rows, int current) {
        m->ListBox1->clearSelection();
        for (int row : rows) m->ListBox1->item(row)->setSelected(true);
        m->ListBox1->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        QApplication::processEvents();
    }
    void Activate() {
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    }
    using Names = std::vector<std::string>;

    TempDir home;
    TempDir pics;
    GuiWindows gui;
    TMainForm* m;
};

TEST_F(ListOrderWindowTest, CtrlUpAndDownMoveTheSelectedEntries) {
    AddPictures({1, 2, 3, 4});
    Activate();
    m->ListBox1->setFocus();
    Select({2, 3}, 3);
    EXPECT_TRUE(m->MoveUp1->isEnabled());
    QTest::keyClick(m->ListBox1, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Shown(), (Names{"p1.png", "p3.png", "p4.png", "p2.png"}));
    QTest::keyClick(m->ListBox1, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(m->ListBox1, Qt::Key_Up, Qt::ControlModifier);  // at the top: stays
    EXPECT_EQ(Shown(), (Names{"p3.png", "p4.png", "p1.png", "p2.png"}));
    EXPECT_EQ(m->FList.CurrentItem(), pics.File("p4.png"));
    QTest::keyClick(m->ListBox1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Shown(), (Names{"p1.png", "p3.png", "p4.png", "p2.png"}));
    // The sheets follow the new order: View Only from entry 0 draws p1, then p3.
    m->FList.SetItemIndex(0);
    m->SyncListBox();
    m->Button2->click();
    const Bitmap& sheet = gui.Target->Sheet();
    const int cellWidth = sheet.Width() / m->UpDown1->Position();
    const QColor second = QColor::fromHsv(3 * 20, 255, 255);
    EXPECT_EQ(sheet.PixelColor(cellWidth + cellWidth / 2, sheet.Height() / 12),
              RGBColor(static_cast<uint8_t>(second.red()), static_cast<uint8_t>(second.green()),
                       static_cast<uint8_t>(second.blue())));
    // Nothing selected: nothing to move.
    Select({}, 1);
    EXPECT_FALSE(m->MoveUp1->isEnabled());
    EXPECT_FALSE(m->MoveDown1->isEnabled());
}

// A drag within the list moves the rows (the view's drop moves them in its model): the list
// takes their order, with the selection and the current entry.
TEST_F(ListOrderWindowTest, DraggedRowsGiveTheListItsOrder) {
    AddPictures({1, 2, 3, 4});
    EXPECT_EQ(m->ListBox1->dragDropMode(), QAbstractItemView::InternalMove);
    Select({0}, 0);
    ASSERT_TRUE(m->ListBox1->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
    EXPECT_EQ(Shown(), (Names{"p2.png", "p3.png", "p1.png", "p4.png"}));
    EXPECT_EQ(m->FList.CurrentItem(), pics.File("p1.png"));
    EXPECT_EQ(m->FList.SelectedIndexes(), (std::vector<int>{2}));
    // Files dropped from outside are still added to the window.
    m->WMDropFiles({pics.File("p1.png"), pics.File("p9.png")});
    EXPECT_EQ(m->FList.Count(), 5);
}

TEST_F(ListOrderWindowTest, TheSortMenuOrdersTheList) {
    AddPictures({10, 9, 2, 1});
    // File times against the names: p2 oldest, then p10, p1, p9.
    const std::pair<int, time_t> times[] = {{2, 1000}, {10, 2000}, {1, 3000}, {9, 4000}};
    for (const auto& [number, seconds] : times) {
        const std::string name = pics.File("p" + std::to_string(number) + ".png");
        const struct timespec both[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), both, 0), 0);
    }
    Select({0, 1, 2, 3}, 1);  // p9 current
    ASSERT_TRUE(m->Sort1->menuAction()->isEnabled());
    const struct {
        QAction* item;
        Names order;
    } cases[] = {
        {m->SortByName1, {"p1.png", "p10.png", "p2.png", "p9.png"}},
        {m->SortNatural1, {"p1.png", "p2.png", "p9.png", "p10.png"}},
        {m->SortByFileTime1, {"p2.png", "p10.png", "p1.png", "p9.png"}},
        // No Exif dates: the file times.
        {m->SortByDateTaken1, {"p2.png", "p10.png", "p1.png", "p9.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StdStr(c.item->text()));
        m->SortByName1->trigger();
        c.item->trigger();
        EXPECT_EQ(Shown(), c.order);
        EXPECT_EQ(m->FList.CurrentItem(), pics.File("p9.png"));
        EXPECT_EQ(m->FList.SelCount(), 4);
    }
    // One entry has no order to change.
    m->ClearAll1Click();
    AddPictures({1});
    EXPECT_FALSE(m->Sort1->menuAction()->isEnabled());
}

TEST_F(ListOrderWindowTest, ClearAllIsUndoneOnceWithCtrlZ) {
    EXPECT_FALSE(m->UndoClearAll1->isEnabled());
    EXPECT_EQ(m->UndoClearAll1->shortcut(), QKeySequence("Ctrl+Z"));
    AddPictures({1, 2, 3});
    Select({1}, 2);
    m->ClearAll1->trigger();
    EXPECT_EQ(m->FList.Count(), 0);
    EXPECT_TRUE(m->UndoClearAll1->isEnabled());
    // A picture added after the Clear All stays, after those put back.
    AddPictures({4});
    Activate();
    m->ListBox1->setFocus();
    QTest::keyClick(m->ListBox1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), (Names{"p1.png", "p2.png", "p3.png", "p4.png"}));
    EXPECT_EQ(m->FList.CurrentItem(), pics.File("p3.png"));
    EXPECT_EQ(m->ImageCountLabel->text(), "4 Images");
    EXPECT_FALSE(gui.Thumb->Image2->isHidden()) << "the current picture is shown again";
    // Once only.
    EXPECT_FALSE(m->UndoClearAll1->isEnabled());
    QTest::keyClick(m->ListBox1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m->FList.Count(), 4);
}

// The items this window adds to a menu have mnemonics no other item of that menu has.
TEST_F(ListOrderWindowTest, NewMenuItemsHaveMnemonicsOfTheirOwn) {
    const auto mnemonic = [](const QString& text) {
        const qsizetype at = text.indexOf('&');
        return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
    };
    const struct {
        QMenu* menu;
        std::vector<QAction*> added;
    } menus[] = {
        {m->ImageList1, {m->MoveUp1, m->MoveDown1, m->Sort1->menuAction(), m->UndoClearAll1}},
        {m->Sort1, {m->SortByName1, m->SortNatural1, m->SortByDateTaken1, m->SortByFileTime1}},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(StdStr(menu.menu->title()));
        for (QAction* item : menu.added) {
            const QChar letter = mnemonic(item->text());
            ASSERT_FALSE(letter.isNull()) << StdStr(item->text());
            for (QAction* other : menu.menu->actions()) {
                if (other != item && !other->isSeparator()) {
                    EXPECT_NE(mnemonic(other->text()), letter)
                        << StdStr(item->text()) << " / " << StdStr(other->text());
                }
            }
        }
    }
}

}  // namespace
}  // namespace zorvik
