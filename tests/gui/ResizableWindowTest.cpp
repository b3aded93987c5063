// SPDX-License-Identifier: MIT
// The main window grows: the list and the preview take the room, the size is kept in the
// settings file, and the list shows file names with their folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/PictureNameDelegate.h"
#include "gui/PreviewPanel.h"
#include "gui/QtConvert.h"
#include "platform/StringList.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::GuiWindows;
using test::TempDir;

// Where the controls lie at a size, in client coordinates.
struct TPlaces {
    QRect list, status, settings, preview, paintBox, progress, end;
};

TPlaces PlacesOf(const TMainForm& m) {
    return {m.ListPanel->geometry(),    m.StatusPanel->geometry(), m.SettingsPanel->geometry(),
            m.PreviewPanel->geometry(), m.PaintBox1->geometry(),   m.ProgressBar1->geometry(),
            m.EndButton->geometry()};
}

TEST(ResizableWindowTest, TheListAndThePreviewTakeTheRoom) {
    TempDir home;
    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    const QSize first = m.size();
    EXPECT_EQ(m.minimumSize(), first);
    EXPECT_GT(m.maximumWidth(), first.width()) << "the window can grow";
    EXPECT_EQ(first.width(), 640);

    const TPlaces designed = PlacesOf(m);
    EXPECT_EQ(designed.list, QRect(0, 25, 265, 390));
    EXPECT_EQ(designed.status.topLeft(), QPoint(272, 32));
    EXPECT_EQ(designed.preview, QRect(464, 32, 160, 120));
    EXPECT_EQ(designed.paintBox, QRect(1, 1, 158, 118));
    EXPECT_EQ(designed.end.topLeft(), QPoint(584, 0));

    struct Case {
        const char* what;
        int dw, dh;
    } cases[] = {{"wider and taller", 400, 300}, {"only taller", 0, 400}, {"only wider", 600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.resize(first + QSize(c.dw, c.dh));
        QApplication::processEvents();
        const TPlaces p = PlacesOf(m);
        const QRect client = m.centralWidget()->rect();
        EXPECT_EQ(p.list.height(), 390 + c.dh);
        EXPECT_EQ(p.list.width(), 265 + c.dw / 2);
        EXPECT_EQ(m.ListBox1->size(), p.list.size());
        // The panels keep their size beside the list; nothing overlaps or leaves the window.
        EXPECT_EQ(p.status.size(), designed.status.size());
        EXPECT_EQ(p.settings.size(), designed.settings.size());
        EXPECT_EQ(p.status.left(), p.list.right() + 8);
        EXPECT_LT(p.status.right(), p.preview.left());
        for (const QRect& r : {p.list, p.status, p.settings, p.preview, p.progress, p.end})
            EXPECT_TRUE(client.contains(r)) << r.x() << "," << r.y() << " " << r.width();
        // The preview keeps the sheets' 4:3 and grows as far as the room allows.
        EXPECT_GE(p.preview.width(), 160);
        EXPECT_EQ(p.preview.height(), p.preview.width() * 3 / 4);
        EXPECT_EQ(p.paintBox, QRect(1, 1, p.preview.width() - 2, p.preview.height() - 2));
        EXPECT_EQ(p.progress.top(), p.preview.bottom() + 1);
        EXPECT_EQ(p.end.left(), 584 + c.dw);
    }
    // Back at the first size every control is where the design puts it.
    m.resize(first);
    QApplication::processEvents();
    const TPlaces back = PlacesOf(m);
    EXPECT_EQ(back.list, designed.list);
    EXPECT_EQ(back.preview, designed.preview);
    EXPECT_EQ(back.paintBox, designed.paintBox);
    EXPECT_EQ(back.status, designed.status);
    // It does not go below the first size.
    m.resize(300, 200);
    EXPECT_EQ(m.size(), first);
}

TEST(ResizableWindowTest, TheSizeIsKeptAfterTheDesignedLines) {
    TempDir home;
    const std::string cfg = home.File("zorvik.cfg");
    QSize first;
    StringList designedLines;
    {
        GuiWindows gui(home.Path() + "/", home.Path());
        first = gui.MainForm->size();
        gui.MainForm->close();
        designedLines = SplitLines(test::ReadFileText(cfg));
        ASSERT_EQ(designedLines.size(), 19u) << "no size line at the first size";
    }
    {
        GuiWindows gui(home.Path() + "/", home.Path());
        EXPECT_EQ(gui.MainForm->size(), first);
        gui.MainForm->resize(760, 560);
        gui.MainForm->close();
    }
    const StringList lines = SplitLines(test::ReadFileText(cfg));
    ASSERT_EQ(lines.size(), 20u);
    // The designed lines are those of the first size, but for the outer size in lines 2 and 3.
    for (size_t i = 0; i < 19; ++i) {
        if (i != 2 && i != 3) {
            EXPECT_EQ(lines[i], designedLines[i]) << "line " << i;
        }
    }
    EXPECT_EQ(lines[19], "windowsize=760x560");
    {
        GuiWindows gui(home.Path() + "/", home.Path());
        EXPECT_EQ(gui.MainForm->size(), QSize(760, 560));
        EXPECT_EQ(gui.MainForm->ListPanel->width(), 265 + (760 - 640) / 2);
        gui.MainForm->close();
    }
    // A size larger than every screen opens as large as the screen allows.
    std::string text = test::ReadFileText(cfg);
    text.replace(text.find("windowsize=760x560"), 18, "windowsize=30000x20000");
    test::WriteFileText(cfg, text);
    GuiWindows gui(home.Path() + "/", home.Path());
    QSize room(0, 0);
    for (const QScreen* screen : QGuiApplication::screens())
        room = room.expandedTo(screen->availableSize());
    EXPECT_LE(gui.MainForm->width(), room.width());
    EXPECT_LE(gui.MainForm->height(), room.height());
    EXPECT_GE(gui.MainForm->size().width(), first.width());
}

// Three photos of one name in different folders: each entry shows the name, the full name is
// the tooltip, the folder is drawn after the name, and typing a name jumps to it.
TEST(ResizableWindowTest, TheListShowsFileNamesWithTheirFolders) {
    TempDir home;
    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    const StringList names = {
        "/photos/Summer holiday in the mountains 2024/Day 1/IMG_0042.jpg",
        "/photos/Summer holiday in the mountains 2024/Day 2/IMG_0042.jpg",
        "/photos/Winter/IMG_0042.jpg",
        "/zebra.jpg",
    };
    for (const std::string& name : names) m.FList.Add(name);
    m.SyncListBox();
    ASSERT_EQ(m.ListBox1->count(), 4);
    for (int i = 0; i < 4; ++i) {
        const QListWidgetItem* item = m.ListBox1->item(i);
        EXPECT_EQ(FullNameOf(item), QStr(names[static_cast<size_t>(i)]));
        EXPECT_EQ(item->toolTip(), QStr(names[static_cast<size_t>(i)]));
        EXPECT_EQ(item->text(), i < 3 ? "IMG_0042.jpg" : "zebra.jpg");
    }
    // The rows of the three photos differ on screen: their folders are drawn.
    m.show();
    QApplication::processEvents();
    const QImage shot = m.ListBox1->viewport()->grab().toImage();
    QImage rows[3];
    for (int i = 0; i < 3; ++i)
        rows[i] = shot.copy(m.ListBox1->visualItemRect(m.ListBox1->item(i)));
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_NE(rows[0], rows[2]);
    EXPECT_NE(rows[1], rows[2]);
    // Typing a file name's start jumps to it (the text is not indented or led by a folder).
    m.ListBox1->setFocus();
    m.ListBox1->keyboardSearch("zeb");
    EXPECT_EQ(m.ListBox1->currentRow(), 3);
}

}  // namespace
}  // namespace zorvik
