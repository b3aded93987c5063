// SPDX-License-Identifier: MIT
// `zorvik NAME...`: folders give their pictures by name, files are taken as if dropped, and names
// that give nothing are said on the status line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/QtConvert.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::GuiWindows;
using test::TempDir;
using test::WritePicture;

// Each case gives its names to a new main window, then checks the list, its rows on screen, the
// status line and the sheet prefix.
TEST(CommandLineTest, FoldersAndFilesAreAddedAndMissingNamesSaid) {
    TempDir pics;
    const std::string trip = pics.File("Trip");
    fs::create_directories(trip + "/sub");
    fs::create_directories(pics.File("empty"));
    // Only the first three belong in the list: the fourth is hidden and the last lies in a
    // sub-folder.
    for (const char* name : {"p10.jpg", "p2.png", "B.bmp", ".hidden.png", "sub/deep.png"})
        WritePicture(trip + "/" + name, 4, 4, Qt::red);
    test::WriteFileText(trip + "/notes.txt", "x");
    WritePicture(pics.File("single.png"), 4, 4, Qt::blue);
    // Never created, so the reason in the status line is the system's text for ENOENT.
    const std::string missing = pics.File("missing.jpg");

    struct Case {
        const char* what;
        StringList names;
        // Names sort character by character: "B.bmp" comes before the lower-case ones, and
        // "p10.jpg" before "p2.png" because '1' is less than '2'.
        StringList listed;
        std::string status;
        // The name of the folder that holds the added pictures, or "THUMB" when nothing was added.
        // Refused names do not count: in the third case the missing file comes first, yet the
        // prefix is "Trip".
        std::string prefix;
    } cases[] = {
        {"a folder: its pictures by name, not its sub-folders or hidden files",
         {trip},
         {trip + "/B.bmp", trip + "/p10.jpg", trip + "/p2.png"},
         "3 files add",
         "Trip"},
        {"a missing file is said and not added",
         {pics.File("single.png"), missing},
         {pics.File("single.png")},
         "1 files add, 1 name not added: " + missing + " (" + std::strerror(ENOENT) + ")",
         fs::path(pics.Path()).filename().string()},
        {"two not added: how many, then the first",
         {missing, pics.File("empty"), trip},
         {trip + "/B.bmp", trip + "/p10.jpg", trip + "/p2.png"},
         "3 files add, 2 names not added, the first: " + missing + " (" + std::strerror(ENOENT) +
             ")",
         "Trip"},
        {"a folder without pictures",
         {pics.File("empty")},
         {},
         "0 files add, 1 name not added: " + pics.File("empty") +
             " (a folder without pictures the reading world reads)",
         "THUMB"},
        {"a file the reading world does not read is left out, as from a drop",
         {trip + "/notes.txt"},
         {},
         "0 files add",
         "THUMB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        // New windows and a new home for every case, as names, prefix and status text left from
        // the one before would spoil the comparison.
        GuiWindows gui(home.Path() + "/", home.Path());
        TMainForm& m = *gui.MainForm;
        m.AddCommandLine(c.names);
        // The list of names and the rows of the list box are kept separately, so both are checked.
        EXPECT_EQ(m.FList.Items(), c.listed);
        EXPECT_EQ(m.ListBox1->count(), static_cast<int>(c.listed.size()));
        EXPECT_EQ(StdStr(m.StatusBar1->currentMessage()), c.status);
        EXPECT_EQ(StdStr(m.Prefix->text()), c.prefix);
    }
}

}  // namespace
}  // namespace zorvik
