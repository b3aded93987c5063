// SPDX-License-Identifier: MIT
// The desktop program with the Susie plug-ins we ship: the start-up status text, the masks, and
// a GIF and a WebP picture drawn on a sheet; and with plug-ins that crash: the window and its
// list stay.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GuiFixture.h"
#include "gui/QtConvert.h"
#include "gui/UpDown.h"
#include "reading/LoadPicture.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::GuiWindows;
using test::TempDir;

// Each colour channel within tolerance of the wanted one (GIF quantises to a 6 x 6 x 6 colour
// cube, steps of 51; WebP may be lossy).
bool Near(TColor got, int r, int g, int b, int tolerance = 32) {
    const int gr = static_cast<int>(got & 0xFF);
    const int gg = static_cast<int>((got >> 8) & 0xFF);
    const int gb = static_cast<int>((got >> 16) & 0xFF);
    return std::abs(gr - r) <= tolerance && std::abs(gg - g) <= tolerance &&
           std::abs(gb - b) <= tolerance;
}

TEST(PluginModeTest, ShippedPluginsReadAGifAndAWebpOntoASheet) {
    TempDir home, pics;
    test::WriteFileText(home.File("susieplg.cnf"), std::string(ZORVIK_SHIPPED_SPI_DIR) + "\r\n");
    // Pictures made with each format's own writer library.
    ASSERT_EQ(QProcess::execute(ZORVIK_SPI_SAMPLES, {QStr(pics.Path())}), 0);

    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    EXPECT_TRUE(gui.questions.warnings.empty());
    ASSERT_TRUE(m.FSusieReady);
    EXPECT_TRUE(m.StatusBar1->currentMessage().startsWith("Loaded Susie plugin:."))
        << StdStr(m.StatusBar1->currentMessage());
    const std::string masks = m.FMasks.at(0);
    EXPECT_NE(masks.find("*.gif"), std::string::npos) << masks;
    EXPECT_NE(masks.find("*.webp"), std::string::npos) << masks;
    EXPECT_EQ(m.FMasks.at(1), "Susie graphics");

    // Dropped: the plug-in masks decide what is taken.
    m.WMDropFiles({pics.File("rings.gif"), pics.File("rings.webp"), pics.File("notes.txt")});
    ASSERT_EQ(m.FList.Count(), 2);

    // 640 x 480 at 2 x 2: cells of 320 x 240, the pictures' own size, so they are drawn 1:1
    // where each picture takes its whole cell (the labels over them, as designed).
    m.OverlayLabels1->setChecked(true);
    m.UpDown1->SetPosition(2);
    m.UpDown2->SetPosition(2);
    m.FList.SetItemIndex(0);
    m.SyncListBox();
    m.Button2->click();
    const Bitmap& sheet = gui.Target->Sheet();
    ASSERT_EQ(sheet.Width(), 640);
    // The centre of each picture's rings: GIF around (100, 90), WebP around (160, 200).
    EXPECT_TRUE(Near(sheet.PixelColor(100, 90), 230, 25, 128))
        << std::hex << sheet.PixelColor(100, 90);
    EXPECT_TRUE(Near(sheet.PixelColor(320 + 160, 200), 140, 115, 128))
        << std::hex << sheet.PixelColor(480, 200);
    // The empty cells keep the background.
    EXPECT_EQ(sheet.PixelColor(160, 360), ColorToRGB(clWhite));

    // Make writes the sheet.
    m.Button1->click();
    const std::string sheetName = StdStr(m.Prefix->text()) + "-00000.jpg";
    ASSERT_EQ(gui.donewin->ListBox1->count(), 1);
    EXPECT_EQ(StdStr(gui.donewin->ListBox1->item(0)->text()), sheetName);
    EXPECT_TRUE(fs::exists(home.File(sheetName)));
}

// Several Make runs in one program: the reading threads of each run end with it, and the plug-in
// helpers they used serve the next run, every picture read and every cell drawn each time.
TEST(PluginModeTest, ThreeMakeRunsInOneProcessDrawEveryCell) {
    TempDir home, pics, samples;
    test::WriteFileText(home.File("susieplg.cnf"), std::string(ZORVIK_SHIPPED_SPI_DIR) + "\r\n");
    ASSERT_EQ(QProcess::execute(ZORVIK_SPI_SAMPLES, {QStr(samples.Path())}), 0);
    StringList names;
    for (int i = 0; i < 24; ++i) {
        names.push_back(pics.File("g" + std::to_string(i) + ".gif"));
        fs::copy_file(samples.File("rings.gif"), names.back());
    }

    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    ASSERT_TRUE(m.FSusieReady);
    ASSERT_FALSE(m.FSpi.Options().inProcess);
    m.WMDropFiles(names);
    ASSERT_EQ(m.FList.Count(), 24);
    // 640 x 480 at 4 x 3: cells of 160 x 160, each 320 x 240 picture drawn at half size from
    // row 20 of its cell; two sheets a run.
    m.UpDown1->SetPosition(4);
    m.UpDown2->SetPosition(3);
    m.JPEGQuarity->setValue(100);
    m.ShowFileName->setChecked(false);
    const std::string prefix = StdStr(m.Prefix->text());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const QString before = m.StatusBar1->currentMessage();
        m.Button1->click();
        ASSERT_EQ(gui.donewin->ListBox1->count(), 2);
        // Nothing to report: the status line is the one before the run.
        EXPECT_EQ(StdStr(m.StatusBar1->currentMessage()), StdStr(before));
        for (int sheet = 0; sheet < 2; ++sheet) {
            const std::string name = home.File(StdStr(gui.donewin->ListBox1->item(sheet)->text()));
            EXPECT_EQ(name, home.File(prefix + "-0000" + std::to_string(run * 2 + sheet) + ".jpg"));
            Bitmap written;
            ASSERT_FALSE(LoadPicture(written, name)) << name;
            // The centre of each cell's rings: (100, 90) of the picture.
            for (int cell = 0; cell < 12; ++cell) {
                const int x = cell % 4 * 160 + 50;
                const int y = cell / 4 * 160 + 20 + 45;
                EXPECT_TRUE(Near(written.PixelColor(x, y), 230, 25, 128))
                    << name << " cell " << cell << ": " << std::hex << written.PixelColor(x, y);
            }
        }
    }
}

// Plug-ins that crash or abort in the sandboxed helper fail their pictures; Make goes on, writes
// its sheet, and the window keeps its whole list.
TEST(PluginModeTest, CrashingPluginsFailTheirPicturesAndTheListStays) {
    TempDir home, pics;
    const std::string plugins = home.File("plugins");
    fs::create_directories(plugins);
    fs::copy_file(std::string(ZORVIK_TEST_SPI_DIR) + "/misbehaving.spi",
                  plugins + "/misbehaving.spi");
    test::WriteFileText(home.File("susieplg.cnf"), plugins + "\n");
    const std::vector<std::pair<const char*, const char*>> files = {
        {"a.bad", "ZBAD ok\n@"},
        {"b.bad", "ZBAD segfault\n"},
        {"c.bad", "ZBAD abort\n"},
        {"d.bad", "ZBAD ok\nA"},
    };
    StringList names;
    for (const auto& [name, text] : files) {
        test::WriteFileText(pics.File(name), text);
        names.push_back(pics.File(name));
    }

    GuiWindows gui(home.Path() + "/", home.Path());
    TMainForm& m = *gui.MainForm;
    ASSERT_TRUE(m.FSusieReady);
    m.WMDropFiles(names);
    ASSERT_EQ(m.FList.Count(), 4);
    m.UpDown1->SetPosition(2);
    m.UpDown2->SetPosition(2);
    m.Button1->click();
    ASSERT_EQ(gui.donewin->ListBox1->count(), 1);
    EXPECT_EQ(StdStr(gui.donewin->ListBox1->item(0)->text()),
              StdStr(m.Prefix->text()) + "-00000.jpg");
    EXPECT_EQ(m.FList.Items(), names);
    EXPECT_EQ(m.ListBox1->count(), 4);
}

}  // namespace
}  // namespace zorvik
