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

#include "support/PictureBytes.h"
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
    startup.SetInstalledPluginFolder(home.File("no-plugins"));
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

#ifdef ZORVIK_SHIPPED_SPI_DIR
constexpr const char* kNativeMasksText = "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png";

// Which world a home folder gives: without susieplg.cnf the built-in readers and the installed
// plug-ins, unless there are none installed; with one, the designed rule (an empty one: the
// built-in readers only).
TEST(Startup, TheWorldFollowsTheSettingsFileAndTheInstalledPlugins) {
    const std::string shipped = ZORVIK_SHIPPED_SPI_DIR;
    enum World { BuiltIn, Installed, Susie };
    struct Case {
        const char* what;
        const char* settings;  // nullptr: no susieplg.cnf
        const char* folder;    // the installed plug-ins; nullptr: the program's own
        World world;
        const char* status;  // the whole status, or its start; nullptr: none
    };
    const Case cases[] = {
        {"no settings file", nullptr, nullptr, Installed, kInstalledPluginsStatus},
        {"no settings file, no plug-ins installed", nullptr, "{home}/none", BuiltIn, kNativeStatus},
        {"no settings file, a folder without plug-ins", nullptr, "{home}", BuiltIn, kNativeStatus},
        {"an empty settings file", "", nullptr, BuiltIn, nullptr},
        {"a settings file naming the plug-ins", "{shipped}", "{home}/none", Susie,
         "Loaded Susie plugin:.GIF picture "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        const auto expand = [&](std::string text) {
            for (const auto& [key, value] :
                 {std::pair<std::string, std::string>{"{home}", home.Path()},
                  {"{shipped}", shipped}}) {
                if (const size_t at = text.find(key); at != std::string::npos)
                    text.replace(at, key.size(), value);
            }
            return text;
        };
        if (c.settings != nullptr) {
            const std::string text = expand(c.settings);
            test::WriteFileText(home.File("susieplg.cnf"), text.empty() ? text : text + "\n");
        }
        TStartup startup(home.Path() + "/", home.Path() + "/");
        if (c.folder != nullptr) startup.SetInstalledPluginFolder(expand(c.folder));
        std::vector<std::string> statuses;
        TSusieFrontEnd frontEnd;
        frontEnd.SetStatus = [&](const std::string& text) { statuses.push_back(text); };
        startup.OpenReadingWorld(frontEnd);
        EXPECT_EQ(startup.FSusieReady, c.world == Susie);
        EXPECT_EQ(startup.Installed() != nullptr, c.world == Installed);
        if (c.world == Installed) {
            EXPECT_TRUE(std::filesystem::equivalent(startup.Installed()->Folder(), shipped));
        }
        if (c.status == nullptr) {
            EXPECT_TRUE(statuses.empty());
        } else {
            ASSERT_EQ(statuses.size(), 1u);
            EXPECT_TRUE(statuses[0].starts_with(c.status)) << statuses[0];
        }
        if (c.world == BuiltIn) {
            EXPECT_EQ(startup.Masks().at(0), kNativeMasksText);
        }
    }
}

// Without susieplg.cnf, JPEG, BMP and PNG files are read, and their names matched, without the
// installed plug-ins: those are loaded (their helper started) by the first other file, in
// either place the plug-ins run.
TEST(Startup, WithoutConfigurationThePluginsAreLoadedOnlyForOtherFormats) {
    for (const bool inProcess : {false, true}) {
        SCOPED_TRACE(inProcess ? "in process" : "in the helper");
        TempDir home;
        test::WriteFileText(home.File("a.bmp"), TinyBmp());
        test::WriteFileBytes(home.File("b.PNG"), test::SolidPng(3, 2, 10, 20, 30));
        test::WriteFileBytes(home.File("g.gif"), test::TinyGif());
        test::WriteFileText(home.File("notes.txt"), "not a picture\n");
        TStartup startup(home.Path() + "/", home.Path() + "/");
        startup.FPluginsInProcess = inProcess;
        startup.OpenReadingWorld();
        ASSERT_NE(startup.Installed(), nullptr);
        const PictureLoader load = startup.Loader();

        EXPECT_EQ(startup.FMasks.at(0), kNativeMasksText);
        for (const char* name : {"a.bmp", "b.PNG"}) {
            const TPictureRead read = load(home.File(name), TSampling{});
            EXPECT_FALSE(read.Failed()) << name << ": " << read.failure;
        }
        EXPECT_FALSE(load(home.File("missing.jpg"), TSampling{}).failure.empty());
        for (const char* name : {"x.jpg", "x.JPEG", "x.jif", "x.jpe", "x.bmp", "x.png"}) {
            EXPECT_TRUE(startup.MatchesMasks(name)) << name;
        }
        EXPECT_FALSE(startup.Installed()->Loaded());

        const TPictureRead gif = load(home.File("g.gif"), TSampling{});
        EXPECT_FALSE(gif.Failed()) << gif.failure;
        EXPECT_EQ(gif.width, 1);
        EXPECT_TRUE(startup.Installed()->Loaded());
        EXPECT_EQ(load(home.File("notes.txt"), TSampling{}).failure,
                  "No Susie plug-in accepts this file");

        EXPECT_TRUE(startup.MatchesMasks("p.HEIC"));
        EXPECT_FALSE(startup.MatchesMasks("notes.txt"));
        // The built-in readers' masks first, then each of the plug-ins' not among them.
        EXPECT_EQ(startup.Masks().at(0),
                  std::string(kNativeMasksText) +
                      ";*.gif;*.heic;*.heif;*.hif;*.avif;*.jxl;*.dng;*.cr2;*.cr3;*.nef;*.arw;"
                      "*.raf;*.orf;*.rw2;*.pef;*.srw;*.tif;*.tiff;*.webp");
        EXPECT_EQ(&startup.FMasks, &startup.Masks());
    }
    // A name of another format is matched against the plug-ins' masks, which loads them.
    TempDir home;
    TStartup startup(home.Path() + "/", home.Path() + "/");
    startup.OpenReadingWorld();
    ASSERT_NE(startup.Installed(), nullptr);
    EXPECT_TRUE(startup.MatchesMasks("photo.avif"));
    EXPECT_TRUE(startup.Installed()->Loaded());
}
#endif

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
