// SPDX-License-Identifier: MIT
// `cmake --install` into a fresh prefix: the programs, the plug-ins where `plugins --enable`
// finds them, the man pages, shell completion, desktop entry and AppStream metadata; then the
// installed zorvik-cli reads GIF, TIFF and WebP through the installed plug-ins.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

#if defined(ZORVIK_SPI_SAMPLES_PATH) && defined(ZORVIK_BUILD_DIR)

using test::RunProgram;
using test::TempDir;

bool OnPath(const std::string& program) {
    return RunProgram({"sh", "-c", "command -v " + program}).status == 0;
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>();
        const test::CliResult r = RunProgram(
            {ZORVIK_CMAKE_COMMAND, "--install", ZORVIK_BUILD_DIR, "--prefix", prefix_->Path()});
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

    // --disable: back to the built-in readers, which do not read GIF.
    const test::CliResult disabled = RunProgram({cli, "plugins", "--disable", "--home", home});
    EXPECT_EQ(disabled.status, 0) << disabled.err;
    EXPECT_FALSE(std::filesystem::exists(home + "/susieplg.cnf"));
    const test::CliResult builtIn =
        RunProgram({cli, "make", "--home", home, "--out", out, work.File("rings.gif")});
    EXPECT_EQ(builtIn.status, 3);
    // Nothing to enable: a folder without plug-ins is refused and nothing is written.
    const test::CliResult none =
        RunProgram({cli, "plugins", "--enable", "--plugin-folder", work.Path(), "--home", home});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(std::filesystem::exists(home + "/susieplg.cnf"));
}

TEST_F(Install, ProgramsAnswerHelpAndVersionWithoutAWindow) {
    for (const char* program : {"bin/zorvik", "bin/zorvik-cli"}) {
        const test::CliResult help = RunProgram({At(program), "--help"});
        EXPECT_EQ(help.status, 0) << program << help.err;
        EXPECT_NE(help.out.find("Usage"), std::string::npos) << program << help.out;
        const test::CliResult version = RunProgram({At(program), "--version"});
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_EQ(version.out, std::filesystem::path(program).filename().string() + " " +
                                   ZORVIK_VERSION_TEXT + "\n");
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
