// SPDX-License-Identifier: MIT
// Stopping a Make or View Only run: Escape, the Stop button ("Make !" during a run) and closing
// a window end it after the picture in hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <set>

#include "GuiFixture.h"
#include "gui/QtConvert.h"
#include "gui/UpDown.h"
#include "sheets/DoneList.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::GuiWindows;
using test::TempDir;

enum class How { Escape, StopButton, CloseThumbnail };

class StopRunTest : public ::testing::Test {
protected:
    StopRunTest() : out(home.File("out")) {
        fs::create_directory(out);
        gui = std::make_unique<GuiWindows>(home.Path() + "/", out);
        m = gui->MainForm.get();
        // Nine pictures at 2 x 2: sheets of pictures 0-3, 4-7 and 8.
        StringList names;
        for (int i = 0; i < 9; ++i) {
            names.push_back(pics.File("p" + std::to_string(i) + ".png"));
            test::WritePicture(names.back(), 32, 24, QColor::fromHsv(i * 40, 255, 255));
        }
        m->WMDropFiles(names);
        m->UpDown1->SetPosition(2);
        m->UpDown2->SetPosition(2);
        m->MakeHtml->setChecked(true);
        m->Prefix->setText("S");
    }

    // Stops the run (in the way given) once `at` pictures have been placed; records the text
    // of "Make !" at that moment.
    void StopAfter(int at, How how) {
        placed = 0;
        buttonText.clear();
        QObject::disconnect(watch);
        watch = QObject::connect(m->ProgressBar1, &QProgressBar::valueChanged, [=, this](int v) {
            if (v == 0 || ++placed != at) return;
            buttonText = m->Button1->text();
            switch (how) {
                case How::Escape:
                    QTest::keyClick(m, Qt::Key_Escape);
                    break;
                case How::StopButton:
                    QTest::mouseClick(m->Button1, Qt::LeftButton);
                    break;
                case How::CloseThumbnail:
                    EXPECT_FALSE(gui->Thumb->close());
                    break;
            }
        });
    }

    std::set<std::string> FilesOut() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            names.insert(e.path().filename().string());
        return names;
    }

    TempDir home, pics;
    std::string out;
    std::unique_ptr<GuiWindows> gui;
    TMainForm* m;
    QMetaObject::Connection watch;
    int placed = 0;
    QString buttonText;
};

TEST_F(StopRunTest, MakeStopsAfterThePictureInHandKeepingTheWrittenSheets) {
    struct Case {
        const char* name;
        How how;
        int at;  // pictures placed when the stop comes
        StringList sheets;
    } cases[] = {
        {"Escape in the first sheet", How::Escape, 2, {}},
        {"Stop button in the second sheet", How::StopButton, 6, {"S-00000.jpg"}},
        {"closing the thumbnail window in the second sheet",
         How::CloseThumbnail,
         7,
         {"S-00000.jpg"}},
        {"Escape at the last picture of a sheet: it is written",
         How::Escape,
         8,
         {"S-00000.jpg", "S-00001.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : FilesOut()) fs::remove(out + "/" + f);
        gui->questions.dialogsShown.clear();
        StopAfter(c.at, c.how);
        m->Button1->click();
        EXPECT_EQ(placed, c.at);  // no picture after the one in hand
        EXPECT_EQ(buttonText, "Stop");
        EXPECT_EQ(m->Button1->text(), "&Make !");
        EXPECT_TRUE(m->Button1->isEnabled());
        EXPECT_TRUE(m->isVisible());

        // The done window lists what was written and says that the run was stopped.
        ASSERT_EQ(gui->questions.dialogsShown.size(), 1u);
        QStringList lines;
        for (int i = 0; i < gui->donewin->ListBox1->count(); ++i)
            lines << gui->donewin->ListBox1->item(i)->text();
        QStringList expected;
        for (const std::string& s : c.sheets) expected << QStr(s);
        expected << kDoneListStoppedLine;
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(m->StatusBar1->currentMessage(), kDoneListStoppedLine);

        // On disk: the sheets listed and their pages, nothing half-written.
        std::set<std::string> files;
        for (const std::string& s : c.sheets) {
            files.insert(s);
            files.insert(s.substr(0, s.size() - 4) + ".html");
        }
        EXPECT_EQ(FilesOut(), files);
        // The pages chain; the last one written has no Next link.
        for (size_t k = 0; k < c.sheets.size(); ++k) {
            const std::string page =
                test::ReadFileText(out + "/S-0000" + std::to_string(k) + ".html");
            EXPECT_EQ(page.find(">Next<") != std::string::npos, k + 1 < c.sheets.size()) << k;
        }
    }
    // The next run is not stopped by the last one's request.
    QObject::disconnect(watch);
    for (const std::string& f : FilesOut()) fs::remove(out + "/" + f);
    m->Button1->click();
    EXPECT_EQ(FilesOut().size(), 6u);
}

// Closing the main window during a run stops it after the picture in hand, keeps what was
// written, and then closes the program (with its settings saved) without the done window.
TEST_F(StopRunTest, ClosingTheMainWindowStopsTheRunThenClosesTheProgram) {
    for (const bool make : {true, false}) {
        SCOPED_TRACE(make ? "Make" : "View Only");
        gui = std::make_unique<GuiWindows>(home.Path() + "/", out);
        m = gui->MainForm.get();
        StringList names;
        for (int i = 0; i < 9; ++i) names.push_back(pics.File("p" + std::to_string(i) + ".png"));
        m->WMDropFiles(names);
        m->UpDown1->SetPosition(2);
        m->UpDown2->SetPosition(2);
        m->Prefix->setText(make ? "C" : "V");
        fs::remove(home.File("zorvik.cfg"));
        for (const std::string& f : FilesOut()) fs::remove(out + "/" + f);
        // In the second sheet of Make; in the one sheet of View Only.
        const int at = make ? 6 : 3;
        placed = 0;
        bool refused = false;
        QObject::disconnect(watch);
        watch = QObject::connect(m->ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
            if (v != 0 && ++placed == at) refused = !m->close();
        });
        (make ? m->Button1 : m->Button2)->click();
        EXPECT_TRUE(refused) << "not closed under the run";
        EXPECT_EQ(placed, at);
        EXPECT_FALSE(m->isVisible());
        EXPECT_FALSE(gui->Thumb->isVisible());
        EXPECT_FALSE(gui->Target->isVisible());
        EXPECT_TRUE(gui->questions.dialogsShown.empty());
        EXPECT_EQ(fs::exists(out + "/C-00000.jpg"), make);
        EXPECT_FALSE(fs::exists(out + "/C-00001.jpg"));
        EXPECT_FALSE(fs::exists(out + "/V-00000.jpg"));
        EXPECT_TRUE(fs::exists(home.File("zorvik.cfg")));
    }
    QObject::disconnect(watch);
}

TEST_F(StopRunTest, ViewOnlyStopsWithoutShowingTheSheet) {
    m->UpDown1->SetPosition(4);
    m->UpDown2->SetPosition(4);
    StopAfter(3, How::Escape);
    m->Button2->click();
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(buttonText, "Stop");
    EXPECT_FALSE(gui->Target->isVisible());
    EXPECT_TRUE(gui->questions.dialogsShown.empty());
    EXPECT_EQ(m->StatusBar1->currentMessage(), kDoneListStoppedLine);
    EXPECT_TRUE(FilesOut().empty());
    EXPECT_EQ(m->Button1->text(), "&Make !");
}

}  // namespace
}  // namespace zorvik
