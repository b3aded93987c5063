// SPDX-License-Identifier: MIT
// `cmake --install` into a fresh prefix: the programs, the plug-ins where `plugins --enable`
// finds them, the man pages, shell completion, desktop entry and AppStream metadata; then the
// installed zorvik-cli reads GIF, TIFF and WebP through the installed plug-ins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "platform/Licence.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

#if defined(ZORVIK_SPI_SAMPLES_PATH) && defined(ZORVIK_BUILD_DIR)

using test::RunProgram;
using test::TempDir;

bool OnPath(const std::string& program) {
    return RunProgram({"sh", "-c", "command -v " + program}).status == 0;
}

// An install writes its record into the build folder (install_manifest.txt, install_folders.txt),
// where `make uninstall` reads what the developer installed. InstallBuild installs into prefix,
// copies the records of that install into records (when not empty) and puts the build folder's
// back as they were; one install at a time, since the test cases run in parallel processes.
test::CliResult InstallBuild(const std::string& prefix, const std::string& records = "",
                             const std::vector<std::string>& environment = {}) {
    const std::string build = ZORVIK_BUILD_DIR;
    const int lock =
        open((build + "/install-test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    struct Kept {
        std::string path;
        bool existed;
        std::vector<uint8_t> bytes;
    };
    std::vector<Kept> kept;
    for (const char* name : {"install_manifest.txt", "install_folders.txt"}) {
        const std::string path = build + "/" + name;
        const bool existed = std::filesystem::exists(path);
        kept.push_back(
            {path, existed, existed ? test::ReadFileBytes(path) : std::vector<uint8_t>{}});
    }
    const test::CliResult r =
        RunProgram({ZORVIK_CMAKE_COMMAND, "--install", build, "--prefix", prefix}, "", environment);
    for (const Kept& k : kept) {
        if (!records.empty() && std::filesystem::exists(k.path)) {
            std::filesystem::copy_file(k.path, records + "/" + k.path.substr(build.size() + 1),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        if (k.existed) {
            test::WriteFileBytes(k.path, k.bytes);
        } else {
            std::filesystem::remove(k.path);
        }
    }
    if (lock >= 0) close(lock);
    return r;
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>();
        const test::CliResult r = InstallBuild(prefix_->Path());
        installed_ = r.status == 0;
        if (!installed_) ADD_FAILURE() << r.out << r.err;
    }
    static void TearDownTestSuite() { prefix_.reset(); }
    void SetUp() override { ASSERT_TRUE(installed_); }
    static std::string At(const std::string& relative) { return prefix_->File(relative); }

    static inline std::unique_ptr<TempDir> prefix_;
    static inline bool installed_ = false;
};

TEST_F(Install, PutsEveryFileInItsPlace) {
    struct Case {
        const char* file;
        unsigned mode;  // permission bits, 0: any
    };
    const Case cases[] = {
        {"bin/zorvik-cli", 0755},
        {"bin/zorvik", 0755},
        {"lib/zorvik/plugins/gif.spi", 0755},
        {"lib/zorvik/plugins/tiff.spi", 0755},
        {"lib/zorvik/plugins/webp.spi", 0755},
        {"lib/zorvik/plugins/jpeg.spi", 0755},
        {"lib/zorvik/plugins/png.spi", 0755},
        {"lib/zorvik/plugins/heif.spi", 0755},
        {"lib/zorvik/plugins/jxl.spi", 0755},
        {"lib/zorvik/plugins/raw.spi", 0755},
        {"share/man/man1/zorvik.1", 0},
        {"share/man/man1/zorvik-cli.1", 0},
        {"share/bash-completion/completions/zorvik-cli", 0},
        {"share/zsh/site-functions/_zorvik-cli", 0},
        {"share/applications/zorvik.desktop", 0},
        {"share/metainfo/org.zorvik.Zorvik.metainfo.xml", 0},
        {"include/zorvik/spi.h", 0},
    };
    for (const Case& c : cases) {
        struct stat st {};
        ASSERT_EQ(stat(At(c.file).c_str(), &st), 0) << c.file;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.file;
        if (c.mode != 0) {
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.file;
        }
    }
    for (const auto& e : std::filesystem::directory_iterator(At("bin"))) {
        EXPECT_NE(e.path().extension(), ".spi") << "no plug-in beside the programs";
    }
}

TEST_F(Install, EnabledPluginsReadGifTiffAndWebp) {
    TempDir work;
    const std::string home = work.File("home");
    const std::string cli = At("bin/zorvik-cli");
    const test::CliResult enabled = RunProgram({cli, "plugins", "--enable", "--home", home});
    ASSERT_EQ(enabled.status, 0) << enabled.err;
    const std::string folder = std::filesystem::canonical(At("lib/zorvik/plugins")).string();
    EXPECT_EQ(test::ReadFileText(home + "/susieplg.cnf"), folder + "\r\n");
    EXPECT_NE(enabled.out.find("World: Susie plug-ins"), std::string::npos) << enabled.out;

    ASSERT_EQ(RunProgram({ZORVIK_SPI_SAMPLES_PATH, work.Path()}).status, 0);
    const std::string out = work.File("out");
    std::filesystem::create_directories(out);
    const test::CliResult made =
        RunProgram({cli, "make", "--home", home, "--out", out, work.File("rings.gif"),
                    work.File("rings.tif"), work.File("rings.webp")});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(made.out, out + "\nTHUMB-00000.jpg\n");

    // --disable: an empty susieplg.cnf, the built-in readers only, which do not read GIF.
    const test::CliResult disabled = RunProgram({cli, "plugins", "--disable", "--home", home});
    EXPECT_EQ(disabled.status, 0) << disabled.err;
    EXPECT_EQ(test::ReadFileText(home + "/susieplg.cnf"), "");
    const test::CliResult builtIn =
        RunProgram({cli, "make", "--home", home, "--out", out, work.File("rings.gif")});
    EXPECT_EQ(builtIn.status, 3);
    // --reset: no susieplg.cnf; the installed plug-ins read what the built-in readers do not.
    const test::CliResult reset = RunProgram({cli, "plugins", "--reset", "--home", home});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_FALSE(std::filesystem::exists(home + "/susieplg.cnf"));
    const test::CliResult installed =
        RunProgram({cli, "make", "--home", home, "--out", out, work.File("rings.gif")});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.err, "");
    // Nothing to enable: a folder without plug-ins is refused and nothing is written.
    const test::CliResult none =
        RunProgram({cli, "plugins", "--enable", "--plugin-folder", work.Path(), "--home", home});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(std::filesystem::exists(home + "/susieplg.cnf"));
}

// A copy of the install tree below folder/opt/zorvik whose helper is wrapped in a script that
// notes each start in log before it runs the real one; returns the copy's folder.
std::filesystem::path CopyWithHelperLog(const std::string& prefix, const std::string& folder,
                                        const std::string& log) {
    const std::filesystem::path moved = std::filesystem::canonical(folder) / "opt" / "zorvik";
    std::filesystem::create_directories(moved);
    std::filesystem::copy(prefix, moved, std::filesystem::copy_options::recursive);
    const std::string helper = (moved / "libexec/zorvik/zorvik-spi-host").string();
    std::filesystem::rename(helper, helper + ".real");
    test::WriteFileText(helper,
                        "#!/bin/sh\necho \"$0\" >> '" + log + "'\nexec \"$0.real\" \"$@\"\n");
    EXPECT_EQ(chmod(helper.c_str(), 0755), 0);
    return moved;
}

// A copy of the install tree under another prefix runs its own helper and plug-ins: nothing in
// it points back at the first prefix or the build tree.
TEST_F(Install, AMovedTreeRunsItsOwnHelperAndPlugins) {
    TempDir elsewhere;
    const std::string log = elsewhere.File("helper.log");
    const std::filesystem::path moved = CopyWithHelperLog(prefix_->Path(), elsewhere.Path(), log);
    const std::string helper = (moved / "libexec/zorvik/zorvik-spi-host").string();

    const std::string cli = (moved / "bin/zorvik-cli").string();
    const std::string home = elsewhere.File("home");
    const test::CliResult enabled = RunProgram({cli, "plugins", "--enable", "--home", home});
    ASSERT_EQ(enabled.status, 0) << enabled.err;
    const std::string plugins = (moved / "lib/zorvik/plugins").string();
    EXPECT_NE(enabled.out.find("\nPlug-in folder: " + plugins + "\n"), std::string::npos)
        << enabled.out;
    EXPECT_NE(enabled.out.find("\nHelper: " + helper + "\n"), std::string::npos) << enabled.out;

    ASSERT_EQ(RunProgram({ZORVIK_SPI_SAMPLES_PATH, elsewhere.Path()}).status, 0);
    const std::string out = elsewhere.File("out");
    std::filesystem::create_directories(out);
    const test::CliResult made =
        RunProgram({cli, "make", "--home", home, "--out", out, elsewhere.File("rings.gif"),
                    elsewhere.File("rings.tif"), elsewhere.File("rings.webp")});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    // Every helper that ran (listing the plug-ins, then reading the pictures) was the copy's.
    const std::string started = test::ReadFileText(log);
    EXPECT_NE(started, "");
    size_t lines = 0;
    for (size_t at = 0; at < started.size(); ++lines) {
        const size_t end = started.find('\n', at);
        EXPECT_EQ(started.substr(at, end - at), helper);
        at = end == std::string::npos ? started.size() : end + 1;
    }
    EXPECT_GE(lines, 2U) << started;
}

// A fresh home folder (no susieplg.cnf): JPEG, PNG and BMP files are read without a helper; the
// first picture of another format starts one, which reads it through the installed plug-ins.
TEST_F(Install, WithoutConfigurationAHelperStartsOnlyForOtherFormats) {
    TempDir work;
    const std::string log = work.File("helper.log");
    const std::filesystem::path moved = CopyWithHelperLog(prefix_->Path(), work.Path(), log);
    const std::string cli = (moved / "bin/zorvik-cli").string();
    const std::string home = work.File("home");
    test::WriteFileBytes(work.File("a.jpg"), test::EncodeJpeg(test::SolidJpeg(8, 6, {1, 2, 3})));
    test::WriteFileBytes(work.File("b.png"), test::SolidPng(6, 8, 10, 20, 30));
    test::WriteFileBytes(work.File("c.BMP"), test::MakeBmp(1, 1, 24, {4, 5, 6}));
    ASSERT_EQ(RunProgram({ZORVIK_SPI_SAMPLES_PATH, work.Path()}).status, 0);
    const std::string out = work.File("out");

    const test::CliResult builtIn =
        RunProgram({cli, "make", "--home", home, "--out", out, work.File("a.jpg"),
                    work.File("b.png"), work.File("c.BMP")});
    EXPECT_EQ(builtIn.status, 0) << builtIn.err;
    EXPECT_FALSE(std::filesystem::exists(log)) << test::ReadFileText(log);

    const test::CliResult mixed =
        RunProgram({cli, "make", "--home", home, "--out", out, work.File("a.jpg"),
                    work.File("rings.gif"), work.File("rings.tif"), work.File("rings.webp")});
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_EQ(mixed.err, "");
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_FALSE(std::filesystem::exists(home + "/susieplg.cnf"));
}

// No installed file names the build or source folder (file names in assertions and debug
// information are relative), so a build does not depend on where it was made.
TEST_F(Install, InstalledFilesNameNoBuildFolder) {
#ifdef ZORVIK_TEST_SANITIZED_BUILD
    // AddressSanitizer records the full source path of every file with globals, past any prefix
    // map; sanitizer builds are never installed for use.
    GTEST_SKIP() << "a sanitizer build names its source files";
#endif
    const std::string build = std::filesystem::canonical(ZORVIK_BUILD_DIR).string();
    const std::string source = std::filesystem::canonical(ZORVIK_SOURCE_DIR).string();
    size_t checked = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(prefix_->Path())) {
        if (!e.is_regular_file()) continue;
        const std::vector<uint8_t> bytes = test::ReadFileBytes(e.path().string());
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find(build), std::string::npos) << e.path();
        EXPECT_EQ(text.find(source + "/"), std::string::npos) << e.path();
        ++checked;
    }
    EXPECT_GE(checked, 14U);
}

// make uninstall removes every file the install wrote and the folders it created, and nothing
// that was there before: a file of another program and a folder that already existed stay. A
// staged install (DESTDIR) is removed from the staging folder, whose folders it made go too.
TEST(Uninstall, RemovesExactlyWhatTheInstallAdded) {
    struct Case {
        bool staged;
        std::vector<std::string> left;  // below the temporary folder, records/ aside
    };
    const Case cases[] = {
        {false,
         {"/prefix", "/prefix/share", "/prefix/share/applications", "/prefix/share/man",
          "/prefix/share/man/man1", "/prefix/share/man/man1/other.1"}},
        {true, {"/prefix"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staged ? "staged" : "installed");
        TempDir root;
        const std::string records = root.File("records");
        std::filesystem::create_directories(records);
        std::filesystem::create_directories(root.File("prefix/share/applications"));
        std::filesystem::create_directories(root.File("prefix/share/man/man1"));
        test::WriteFileText(root.File("prefix/share/man/man1/other.1"), "another program's\n");
        if (c.staged) std::filesystem::remove_all(root.File("prefix/share"));
        const std::string stage = root.File("stage");
        const test::CliResult installed = c.staged
                                              ? InstallBuild("/usr", records, {"DESTDIR=" + stage})
                                              : InstallBuild(root.File("prefix"), records);
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        const std::string top = c.staged ? stage + "/usr" : root.File("prefix");
        ASSERT_TRUE(std::filesystem::exists(top + "/lib/zorvik/plugins/gif.spi"));

        const test::CliResult removed =
            RunProgram({ZORVIK_CMAKE_COMMAND, "-DMANIFEST=" + records + "/install_manifest.txt",
                        "-DFOLDERS=" + records + "/install_folders.txt", "-P",
                        std::string(ZORVIK_SOURCE_DIR) + "/cmake/Uninstall.cmake"});
        ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path())) {
            const std::string name = e.path().string().substr(root.Path().size());
            if (name.rfind("/records", 0) != 0) left.push_back(name);
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        EXPECT_FALSE(std::filesystem::exists(records + "/install_manifest.txt"));
    }
}

TEST_F(Install, ProgramsAnswerHelpAndVersionWithoutAWindow) {
    for (const char* program : {"bin/zorvik", "bin/zorvik-cli"}) {
        const test::CliResult help = RunProgram({At(program), "--help"});
        EXPECT_EQ(help.status, 0) << program << help.err;
        EXPECT_NE(help.out.find("Usage"), std::string::npos) << program << help.out;
        const test::CliResult version = RunProgram({At(program), "--version"});
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_EQ(version.out, std::filesystem::path(program).filename().string() + " " +
                                   ZORVIK_VERSION_TEXT + "\n" + kLicenceNotice + "\n");
    }
}

TEST_F(Install, ManPagesDesktopEntryMetadataAndCompletionAreValid) {
    if (!OnPath("man")) GTEST_SKIP() << "man is not installed";
    for (const char* page : {"share/man/man1/zorvik.1", "share/man/man1/zorvik-cli.1"}) {
        const test::CliResult man = RunProgram({"man", "--warnings", "-l", At(page)}, "",
                                               {"MANPAGER=cat", "PAGER=cat", "MANWIDTH=80"});
        EXPECT_EQ(man.status, 0) << page << man.err;
        EXPECT_EQ(man.err, "") << page;
        EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos) << page;
    }
    const std::string desktop = At("share/applications/zorvik.desktop");
    const std::string entry = test::ReadFileText(desktop);
    EXPECT_NE(entry.find("\nExec=zorvik %F\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=image/jpeg;image/png;image/bmp;"), std::string::npos);
    if (OnPath("desktop-file-validate")) {
        const test::CliResult valid = RunProgram({"desktop-file-validate", desktop});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_EQ(valid.out + valid.err, "");
    }
    if (OnPath("appstreamcli")) {
        const test::CliResult valid =
            RunProgram({"appstreamcli", "validate", "--no-net",
                        At("share/metainfo/org.zorvik.Zorvik.metainfo.xml")});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    }
    const test::CliResult bash =
        RunProgram({"bash", "-n", At("share/bash-completion/completions/zorvik-cli")});
    EXPECT_EQ(bash.status, 0) << bash.err;
    // The bash completion offers the verbs and a verb's flags.
    const std::string script = "source " + At("share/bash-completion/completions/zorvik-cli") +
                               "; COMP_WORDS=(zorvik-cli make --dry); COMP_CWORD=2; _zorvik_cli;"
                               " echo \"${COMPREPLY[@]}\"";
    const test::CliResult offered = RunProgram({"bash", "-c", script});
    EXPECT_EQ(offered.out, "--dry-run\n") << offered.err;
}

#endif

}  // namespace
}  // namespace zorvik
