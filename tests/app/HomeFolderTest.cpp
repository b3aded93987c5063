// SPDX-License-Identifier: MIT
// Where the home folder and the default output folder are, by the files beside the program.
#include "app/HomeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Paths.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// Changes the working folder for one scope.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(old_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path old_;
};

TEST(HomeFolder, FollowsTheFilesBesideTheProgramTheEnvironmentAndTheExplicitFolder) {
    struct Case {
        const char* what;
        const char* besideProgram;  // file created beside the program, or nullptr
        const char* explicitHome;   // relative to the test folder, or nullptr
        bool xdgSet;                // XDG_CONFIG_HOME set (else HOME decides)
        std::string home;           // expected, relative to the test folder
        std::string output;         // expected default output folder, relative to it
    };
    const Case cases[] = {
        {"portable by zorvik.cfg", "zorvik.cfg", nullptr, true, "bin/", "bin/"},
        {"portable by susieplg.cnf", "susieplg.cnf", nullptr, true, "bin/", "bin/"},
        {"installed, XDG_CONFIG_HOME", nullptr, nullptr, true, "xdg/zorvik/", "work/"},
        {"installed, HOME", nullptr, nullptr, false, "home/.config/zorvik/", "work/"},
        {"explicit wins over portable", "zorvik.cfg", "chosen", true, "chosen/", "work/"},
        {"explicit with a slash", nullptr, "chosen/", true, "chosen/", "work/"},
        {"an unrelated file is not portable", "zorvik.cfg.bak", nullptr, true, "xdg/zorvik/",
         "work/"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string root = dir.Path() + "/";
        for (const char* folder : {"bin", "work", "home", "xdg", "chosen"}) {
            std::filesystem::create_directory(root + folder);
        }
        if (c.besideProgram != nullptr) test::WriteFileText(root + "bin/" + c.besideProgram, "");
        const std::string program = root + "bin/zorvik";
        const std::string explicitHome = c.explicitHome ? root + c.explicitHome : "";
        ScopedEnv xdg("XDG_CONFIG_HOME",
                      c.xdgSet ? std::optional<std::string>(root + "xdg") : std::nullopt);
        ScopedEnv home("HOME", root + "home");
        ScopedWorkingFolder work(root + "work");
        const std::string cwdRoot = IncludeTrailingSlash(std::filesystem::current_path().string());
        EXPECT_EQ(IsPortableInstall(program),
                  c.besideProgram != nullptr && std::string(c.besideProgram) != "zorvik.cfg.bak")
            << c.what;
        const std::string found = HomeFolder(program, explicitHome);
        EXPECT_EQ(found, root + c.home) << c.what;
        EXPECT_TRUE(DirectoryExists(found)) << c.what << ": created when needed";
        // The working folder may be reached through a symbolic link; compare its own spelling.
        const std::string expectedOutput = c.output == "work/" ? cwdRoot : root + c.output;
        EXPECT_EQ(DefaultOutputFolder(program, explicitHome), expectedOutput) << c.what;
    }
}

}  // namespace
}  // namespace zorvik
