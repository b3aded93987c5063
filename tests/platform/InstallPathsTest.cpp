// SPDX-License-Identifier: MIT
#include "platform/InstallPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;

// Lays out files under a temporary folder: a name ending with '/' is a folder, "x:NAME" an
// executable file, anything else a plain file.
void Lay(const TempDir& dir, const std::vector<std::string>& entries) {
    for (std::string entry : entries) {
        const bool executable = entry.rfind("x:", 0) == 0;
        if (executable) entry.erase(0, 2);
        const std::string path = dir.File(entry);
        if (entry.back() == '/') {
            std::filesystem::create_directories(path);
            continue;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::WriteFileText(path, "#!/bin/sh\n");
        chmod(path.c_str(), executable ? 0755 : 0644);
    }
}

TEST(InstallPathsTest, FindsTheHelperAndPluginsFromTheProgramsPlace) {
    struct Case {
        const char* label;
        std::vector<std::string> files;
        const char* program;
        const char* helper;   // relative to the temporary folder
        const char* plugins;  // relative to the temporary folder
    };
    const Case cases[] = {
        {"installed",
         {"x:usr/bin/zorvik-cli", "x:usr/libexec/zorvik/zorvik-spi-host",
          "usr/lib/zorvik/plugins/"},
         "usr/bin/zorvik-cli",
         "usr/libexec/zorvik/zorvik-spi-host",
         "usr/lib/zorvik/plugins"},
        {"build tree, a program",
         {"b/CMakeCache.txt", "x:b/src/cli/zorvik-cli", "x:b/src/spihost/zorvik-spi-host",
          "b/src/plugins/"},
         "b/src/cli/zorvik-cli",
         "b/src/spihost/zorvik-spi-host",
         "b/src/plugins"},
        {"build tree, a test program",
         {"b/CMakeCache.txt", "x:b/tests/gui/gui_tests", "x:b/src/spihost/zorvik-spi-host",
          "b/src/plugins/"},
         "b/tests/gui/gui_tests",
         "b/src/spihost/zorvik-spi-host",
         "b/src/plugins"},
        {"portable folder: the helper beside the program",
         {"x:p/zorvik", "x:p/zorvik-spi-host"},
         "p/zorvik",
         "p/zorvik-spi-host",
         "lib/zorvik/plugins"},
        // The installed layout wins over a build tree around it.
        {"installed inside a build tree",
         {"b/CMakeCache.txt", "x:b/src/x/bin/zorvik", "x:b/src/x/libexec/zorvik/zorvik-spi-host",
          "b/src/x/lib/zorvik/plugins/", "x:b/src/spihost/zorvik-spi-host", "b/src/plugins/"},
         "b/src/x/bin/zorvik",
         "b/src/x/libexec/zorvik/zorvik-spi-host",
         "b/src/x/lib/zorvik/plugins"},
        // Without CMakeCache.txt the same folders are no build tree: nothing is taken from them,
        // and the installed layout's paths are named.
        {"no build tree without its cache file",
         {"x:b/src/cli/zorvik-cli", "x:b/src/spihost/zorvik-spi-host", "b/src/plugins/"},
         "b/src/cli/zorvik-cli",
         "b/src/libexec/zorvik/zorvik-spi-host",
         "b/src/lib/zorvik/plugins"},
        // Nor from a cache file beside a program that is not in src/ or tests/.
        {"no build tree outside src/ and tests/",
         {"b/CMakeCache.txt", "x:b/bin/zorvik-cli", "x:b/src/spihost/zorvik-spi-host",
          "b/src/plugins/"},
         "b/bin/zorvik-cli",
         "b/libexec/zorvik/zorvik-spi-host",
         "b/lib/zorvik/plugins"},
        {"a helper that is not executable is passed over",
         {"x:usr/bin/zorvik", "usr/bin/zorvik-spi-host", "x:usr/libexec/zorvik/zorvik-spi-host"},
         "usr/bin/zorvik",
         "usr/libexec/zorvik/zorvik-spi-host",
         "usr/lib/zorvik/plugins"},
        {"a helper that is a folder is passed over",
         {"x:usr/bin/zorvik", "usr/bin/zorvik-spi-host/", "usr/libexec/zorvik/zorvik-spi-host/"},
         "usr/bin/zorvik",
         "usr/libexec/zorvik/zorvik-spi-host",
         "usr/lib/zorvik/plugins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        Lay(dir, c.files);
        const std::string root = std::filesystem::canonical(dir.Path()).string() + "/";
        const std::string program = root + c.program;
        EXPECT_EQ(SpiHelperProgramFor(program), root + c.helper);
        EXPECT_EQ(ShippedPluginFolderFor(program), root + c.plugins);
    }
}

TEST(InstallPathsTest, NamesNothingForAProgramWithoutAnAbsolutePath) {
    for (const char* program : {"", "zorvik-cli", "bin/zorvik-cli"}) {
        EXPECT_EQ(SpiHelperProgramFor(program), "") << program;
        EXPECT_EQ(ShippedPluginFolderFor(program), "") << program;
    }
}

#ifdef ZORVIK_SPI_HOST_PATH
// This test program runs from the build tree, whose helper and plug-ins it finds.
TEST(InstallPathsTest, TheRunningProgramOfTheBuildTreeFindsItsHelper) {
    EXPECT_EQ(SpiHelperProgramFor(RunningProgramFile()),
              std::filesystem::canonical(ZORVIK_SPI_HOST_PATH).string());
    EXPECT_EQ(ShippedPluginFolderFor(RunningProgramFile()),
              std::filesystem::canonical(ZORVIK_SHIPPED_SPI_DIR).string());
}
#endif

}  // namespace
}  // namespace zorvik
