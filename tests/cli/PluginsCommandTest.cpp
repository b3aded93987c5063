// SPDX-License-Identifier: MIT
// zorvik-cli plugins, run as a separate process: the world a home folder gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::RunCli;
using test::TempDir;

#ifdef ZORVIK_SHIPPED_SPI_DIR
// Runs four homes in both modes, eight runs in all, and compares the whole of both streams, so a
// line added to the report or reworded there has to be changed here too. The expected output is
// the world line, the home line and the case's text with "{run}" filled in.
TEST(CliPlugins, ReportsTheWorldOfTheHomeFolder) {
    const std::string shipped = ZORVIK_SHIPPED_SPI_DIR;
    struct Case {
        const char* label;
        const char* settings;  // nullptr: no susieplg.cnf; "{dir}": the shipped plug-ins; "": empty
        // May hold "{run}", which the loop replaces with the mode's text. The two cases that keep
        // no plug-ins leave it out, so they expect the same report in both modes.
        std::string out;       // after the "Home folder:" line
        std::string err;
    };
    // The first entry has no indent because the text put before it already ends in "\n  "; the
    // other eight bring their own, which makes the nine that "Masks and formats: 9" counts.
    const std::string masks =
        "*.gif\tGIF picture\n  *.heic;*.heif;*.hif\tHEIF picture\n"
        "  *.avif\tAVIF picture\n  *.jpg;*.jpeg;*.jif;*.jpe\tJPEG picture\n"
        "  *.jxl\tJPEG XL picture\n  *.png\tPNG picture\n"
        "  *.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw\tCamera raw picture\n"
        "  *.tif;*.tiff\tTIFF picture\n  *.webp\tWebP picture\n";
    const std::string kept =
        "Plug-ins kept: 8\n  gif.spi\n  heif.spi\n  jpeg.spi\n  jxl.spi\n  png.spi\n"
        "  raw.spi\n  tiff.spi\n  webp.spi\n";
    // The order of "File masks" shows which readers come first. Without settings the built-in
    // masks lead and the plug-ins add only what is new, so *.jpg and *.png are not repeated. With
    // the shipped plug-ins configured theirs lead, and *.bmp, the one built-in mask they lack,
    // comes last.
    const Case cases[] = {
        // Without configuration: the built-in readers first, the installed plug-ins for the rest.
        {"no settings file", nullptr,
         "Plug-in folder: " + shipped +
             " (installed)\n"
             "Status: Zorvik Native Graphics Initialized. JPEG & BMP & PNG can be read, other "
             "formats through the installed Susie plug-ins. \n"
             "{run}" +
             kept + "Masks and formats: 9\n  " + masks +
             "File masks: *.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png;*.gif;*.heic;*.heif;*.hif;*.avif;"
             "*.jxl;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw;*.tif;*.tiff;"
             "*.webp\n",
         ""},
        // An empty settings file: the built-in readers only, as designed.
        {"empty settings file", "",
         "Plug-in folder: (none)\n"
         "Plug-ins kept: 0\nMasks and formats: 0\n"
         "File masks: *.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png\n",
         ""},
        {"shipped plug-ins", "{dir}",
         "Plug-in folder: " + shipped +
             "\n"
             "Status: Loaded Susie plugin:.GIF picture HEIF picture AVIF picture JPEG picture "
             "JPEG XL picture PNG picture Camera raw picture TIFF picture WebP picture \n"
             "{run}"
             "Plug-ins kept: 8\n  gif.spi\n  heif.spi\n  jpeg.spi\n  jxl.spi\n  png.spi\n"
             "  raw.spi\n  tiff.spi\n  webp.spi\n"
             "Masks and formats: 9\n  *.gif\tGIF picture\n  *.heic;*.heif;*.hif\tHEIF picture\n"
             "  *.avif\tAVIF picture\n  *.jpg;*.jpeg;*.jif;*.jpe\tJPEG picture\n"
             "  *.jxl\tJPEG XL picture\n  *.png\tPNG picture\n"
             "  *.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw\tCamera raw picture\n"
             "  *.tif;*.tiff\tTIFF picture\n  *.webp\tWebP picture\n"
             "File masks: *.gif;*.heic;*.heif;*.hif;*.avif;*.jpg;*.jpeg;*.jif;*.jpe;*.jxl;*.png;"
             "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw;*.tif;*.tiff;*.webp;"
             "*.bmp\n",
         ""},
        {"folder without plug-ins", "{dir}/none",
         "Plug-in folder: " + shipped +
             "/none\n"
             "Plug-ins kept: 0\nMasks and formats: 0\n"
             "File masks: *.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png\n",
         "zorvik-cli: warning: No valid Susie plugin (Bad Folder)\n"},
    };
    // Where the plug-ins run; own namespaces are not allowed everywhere, nor is landlock in every
    // kernel, so they are left out of the comparison.
    struct Mode {
        std::vector<std::string> flags;
        // Ends in a newline, since "{run}" stands directly before the next line of the report.
        std::string run;
    };
    const Mode modes[] = {
        {{},
         "Plug-ins run: helper process (system-call filter, memory and CPU limits)\n"
         "Helper: " ZORVIK_SPI_HOST_PATH "\n"},
        {{"--plugins-in-process"}, "Plug-ins run: none (plug-ins run in this process)\n"},
    };
    for (const auto& [flags, run] : modes)
        for (const Case& c : cases) {
            // Both traces are needed to tell a failure apart, as each label comes up once per
            // mode.
            SCOPED_TRACE(c.label);
            SCOPED_TRACE(run);
            // A new home for each run, so that no settings file is left over from the case before.
            TempDir home;
            // The null test must come before the dereference. The empty text needs a branch of its
            // own: it holds no "{dir}", and replace() at npos throws std::out_of_range.
            if (c.settings != nullptr && *c.settings == '\0') {
                test::WriteFileText(home.File("susieplg.cnf"), "");
            } else if (c.settings != nullptr) {
                std::string text = c.settings;
                // The 5 is the length of "{dir}". What follows it stays, so "{dir}/none" names a
                // folder "none" inside the shipped one. Any new non-empty setting must contain the
                // placeholder.
                text.replace(text.find("{dir}"), 5, shipped);
                test::WriteFileText(home.File("susieplg.cnf"), text + "\n");
            }
            std::vector<std::string> args{"plugins", "--home", home.Path()};
            args.insert(args.end(), flags.begin(), flags.end());
            const test::CliResult r = RunCli(args);
            // Holds for the bad folder as well: it gives a warning on the error stream, not a
            // failing status.
            EXPECT_EQ(r.status, 0);
            std::string out = r.out;
            // Leaves "(" in place by erasing from at + 1: "(namespaces, system-call filter"
            // becomes "(system-call filter". When the word is absent nothing is cut.
            if (const size_t at = out.find("(namespaces, "); at != std::string::npos) {
                out.erase(at + 1, std::string("namespaces, ").size());
            }
            if (const size_t at = out.find("filter, landlock, "); at != std::string::npos) {
                out.erase(at + std::string("filter, ").size(), std::string("landlock, ").size());
            }
            std::string expected = c.out;
            if (const size_t at = expected.find("{run}"); at != std::string::npos) {
                expected.replace(at, 5, run);
            }
            // The order of the tests matters. The case without settings also mentions Susie
            // plug-ins in its status, but not "Loaded Susie", so it falls through to the null
            // test; the empty file and the folder without plug-ins reach the last text.
            const std::string world =
                c.out.find("Loaded Susie") != std::string::npos ? "World: Susie plug-ins\n"
                : c.settings == nullptr
                    ? "World: built-in readers for JPEG, BMP and PNG, the installed plug-ins "
                      "for the other formats (no susieplg.cnf)\n"
                    : "World: built-in readers\n";
            EXPECT_EQ(out, world + "Home folder: " + home.Path() + "/\n" + expected);
            EXPECT_EQ(r.err, c.err);
        }
}

// Run from the build folder, --enable names the plug-ins built there, and the world reads them.
TEST(CliPlugins, EnableFromTheBuildFolderNamesItsPlugins) {
    TempDir home;
    const test::CliResult r = RunCli({"plugins", "--enable", "--home", home.Path()});
    // Stops here on failure, because the checks below read the file that the command should have
    // written.
    ASSERT_EQ(r.status, 0) << r.err;
    // The settings file is expected to hold the resolved path, so symbolic links and ".." are
    // taken out of the macro's path before comparing. canonical() throws if the folder does not
    // exist.
    const std::string shipped = std::filesystem::canonical(ZORVIK_SHIPPED_SPI_DIR).string();
    EXPECT_EQ(test::ReadFileText(home.File("susieplg.cnf")), shipped + "\r\n");
    EXPECT_NE(r.out.find("World: Susie plug-ins\n"), std::string::npos) << r.out;
    // The newlines on both sides pin the whole line: a folder reported with " (installed)" after
    // it, as in a home without settings, would not match.
    EXPECT_NE(r.out.find("\nPlug-in folder: " + shipped + "\n"), std::string::npos) << r.out;
}
#endif

}  // namespace
}  // namespace zorvik
