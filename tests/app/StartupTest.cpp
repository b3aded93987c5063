// SPDX-License-Identifier: MIT
// The start-up object: one reading world per run, its loader and failure hook, the settings file
// of its home folder.
#include "app/Startup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;

// A 2 x 1 24-bit BMP file.
std::string TinyBmp() {
    std::string b = "BM";
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
    };
    auto le16 = [&](uint16_t v) {
        b += static_cast<char>(v);
        b += static_cast<char>(v >> 8);
    };
    le32(14 + 40 + 8);
    le32(0);
    le32(14 + 40);
    le32(40);
    le32(2);
    le32(1);
    le16(1);
    le16(24);
    for (int i = 0; i < 6; ++i) le32(0);
    b += std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
    return b;
}

TEST(Startup, BuiltInWorldUntilAndAfterOpening) {
    TempDir home;
    TStartup startup(home.Path() + "/", "/out/");
    EXPECT_EQ(startup.Home(), home.Path() + "/");
    EXPECT_EQ(startup.OutputFolder(), "/out/");
    EXPECT_EQ(startup.FMasks.at(0), "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png");
    EXPECT_EQ(startup.Susie(), nullptr);

    std::vector<std::string> statuses;
    TSusieFrontEnd frontEnd;
    frontEnd.SetStatus = [&](const std::string& text) { statuses.push_back(text); };
    startup.OpenReadingWorld(frontEnd);
    startup.OpenReadingWorld(frontEnd);  // decided once per run
    EXPECT_FALSE(startup.FSusieReady);
    EXPECT_EQ(statuses, std::vector<std::string>{kNativeStatus});
    EXPECT_EQ(startup.StatusText(), kNativeStatus);
}

TEST(Startup, LoaderGivesEachPictureOrWhyItWasNotRead) {
    TempDir home;
    test::WriteFileText(home.File("a.bmp"), TinyBmp());
    test::WriteFileText(home.File("bad.bmp"), "BMnot a bitmap");
    TStartup startup(home.Path() + "/", home.Path() + "/");
    startup.OpenReadingWorld();

    const PictureLoader load = startup.Loader();
    const TPictureRead read = load(home.File("a.bmp"), TSampling{});
    EXPECT_FALSE(read.Failed()) << read.failure;
    EXPECT_EQ(read.picture.Width(), 2);
    EXPECT_EQ(read.width, 2);

    for (const std::string name : {"bad.bmp", "missing.jpg", "text.txt"}) {
        const TPictureRead failed = load(home.File(name), TSampling{});
        EXPECT_TRUE(failed.Failed()) << name;
        EXPECT_FALSE(failed.failure.empty()) << name;
        EXPECT_TRUE(failed.picture.Empty()) << name;
        EXPECT_EQ(failed.width, 0) << name;
    }
}

// Where the plug-ins run is decided before they are loaded: the settings file's line, unless
// the front end chose.
TEST(Startup, PluginModeComesFromTheSettingsFileUnlessChosen) {
    struct Case {
        bool lineInFile;
        std::optional<bool> chosen;
        bool inProcess;
    };
    for (const Case& c : {Case{false, std::nullopt, false}, Case{true, std::nullopt, true},
                          Case{true, false, false}, Case{false, true, true}}) {
        TempDir home;
        TSheetOptions saved;
        saved.pluginsInProcess = c.lineInFile;
        TStartup startup(home.Path() + "/", home.Path() + "/");
        ASSERT_TRUE(startup.WriteSettings(saved, TSavedWindowState{}));
        startup.FPluginsInProcess = c.chosen;
        startup.OpenReadingWorld();
        EXPECT_EQ(startup.FSpi.Options().inProcess, c.inProcess)
            << c.lineInFile << " " << c.chosen.has_value();
    }
}

// One run reads zorvik.cfg once: deciding where the plug-ins run and taking the options read
// the same lines, even when the file changes in between; a write of the run's own is read anew.
TEST(Startup, SettingsFileIsReadOncePerRun) {
    TempDir home;
    TSheetOptions first;
    first.divX = 5;
    first.pluginsInProcess = true;
    ASSERT_TRUE(SaveSettings(home.Path() + "/", first, TSavedWindowState{}));
    TStartup startup(home.Path() + "/", home.Path() + "/");
    startup.OpenReadingWorld();
    EXPECT_TRUE(startup.FSpi.Options().inProcess);

    TSheetOptions changed;
    changed.divX = 7;
    ASSERT_TRUE(SaveSettings(home.Path() + "/", changed, TSavedWindowState{}));
    TSheetOptions read;
    TSavedWindowState window;
    startup.ReadSettings(read, window);
    EXPECT_EQ(read.divX, 5);
    EXPECT_TRUE(read.pluginsInProcess);

    changed.divX = 9;
    ASSERT_TRUE(startup.WriteSettings(changed, window));
    startup.ReadSettings(read, window);
    EXPECT_EQ(read.divX, 9);
}

// A zorvik.cfg that is there but cannot be read: the run keeps the defaults, every reader of the
// run (the plug-in world's decision first, then the front end) hears why, and the file is left as
// it is.
TEST(Startup, SettingsFileThatCannotBeReadIsSaidToEveryReaderAndKept) {
    TempDir home;
    const std::string file = home.File("zorvik.cfg");
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    TStartup startup(home.Path() + "/", home.Path() + "/");
    startup.OpenReadingWorld();
    for (int reader = 0; reader < 2; ++reader) {
        SCOPED_TRACE(reader);
        TSheetOptions read;
        TSavedWindowState window;
        EXPECT_EQ(startup.ReadSettings(read, window),
                  "Cannot read file \"" + file +
                      "\": Not a regular file; the settings were not read and the file is left "
                      "as it is");
        EXPECT_EQ(read, TSheetOptions{});
    }
    EXPECT_FALSE(startup.WriteSettings(TSheetOptions{}, TSavedWindowState{}));
    EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
}

TEST(Startup, SettingsRoundTripInTheHomeFolder) {
    TempDir home;
    TStartup startup(home.Path() + "/", home.Path() + "/");
    TSheetOptions options;
    options.divX = 5;
    options.prefix = "SHOTS";
    TSavedWindowState window;
    window.top = 40;
    ASSERT_TRUE(startup.WriteSettings(options, window));

    TSheetOptions read;
    TSavedWindowState readWindow;
    startup.ReadSettings(read, readWindow);
    EXPECT_EQ(read.divX, 5);
    EXPECT_EQ(read.prefix, "SHOTS");
    EXPECT_EQ(readWindow.top, 40);
}

}  // namespace
}  // namespace zorvik
