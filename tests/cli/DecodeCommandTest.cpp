// SPDX-License-Identifier: MIT
// zorvik-cli decode and the command-line scaffolding (help, version, usage errors), run as a
// separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "support/DamagedJpegs.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::Bytes;
using test::RunCli;
using test::TempDir;

// Builds the exact file the decode tests expect: a text header, then the raw RGB bytes. A width of
// 2 and a height of 1 give "P6\n2 1\n255\n", 11 bytes, followed by 6 pixel bytes. Nothing checks
// that rgb holds width * height * 3 bytes, and an empty rgb gives just the header, which the JPEG
// test uses.
Bytes Ppm(int width, int height, const Bytes& rgb) {
    const std::string header =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes out(header.begin(), header.end());
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

// Names of everything directly in the folder, hidden files included, so a stray temporary file
// shows up in a comparison just as a wanted output does.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives entries in no fixed order, so they are sorted to compare equal to a list
    // written out in a test.
    std::sort(names.begin(), names.end());
    return names;
}

// Pictures whose decoded pixels are known exactly.
TEST(CliDecode, WritesThePixelsAsPpmAndDescribesThePicture) {
    struct Case {
        const char* what;
        const char* name;
        Bytes data;
        std::string line;
        Bytes ppm;
    };
    // The palette PNG holds indices 0, 1, 0 and tRNS alphas 255, 0, so entry 1 is reported as
    // transparent while its pixel keeps the colour 1, 2, 3. The colour key is stored as 16-bit
    // samples: 0,4 0,5 0,6 becomes #040506. BMP stores blue first, so 3, 2, 1 is expected as 1, 2,
    // 3; in the 8-bit one, index 1 picks 60, 50, 40, 0 and comes out as 40, 50, 60.
    const Case cases[] = {
        {"RGB PNG", "rgb.png",
         test::MakePng(2, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
         "2x2 bpp=24 transparent=none\n", Ppm(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30})},
        {"palette PNG with a transparent entry", "pal.PNG",
         test::MakePng(3, 1, 3, {0, 1, 0}, {200, 100, 50, 1, 2, 3}, {255, 0}),
         "3x1 bpp=8 transparent=index:1\n", Ppm(3, 1, {200, 100, 50, 1, 2, 3, 200, 100, 50})},
        {"RGB PNG with a transparent colour", "key.png",
         test::MakePng(2, 1, 2, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}),
         "2x1 bpp=24 transparent=#040506\n", Ppm(2, 1, {1, 2, 3, 4, 5, 6})},
        {"24-bit BMP", "b24.bmp", test::MakeBmp(2, 2, 24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}),
         "2x2 bpp=24 transparent=none\n", Ppm(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0})},
        {"8-bit BMP, palette expanded", "b8.BMP",
         test::MakeBmp(3, 1, 8, {1, 0, 1}, {30, 20, 10, 0, 60, 50, 40, 0}),
         "3x1 bpp=8 transparent=none\n", Ppm(3, 1, {40, 50, 60, 10, 20, 30, 40, 50, 60})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        test::WriteFileBytes(dir.File(c.name), c.data);
        // The suffix is added to the whole name, as in rgb.png.ppm, so each case has an output of
        // its own and cannot pass on the file of an earlier one.
        const std::string out = dir.File(std::string(c.name) + ".ppm");
        // The temporary folder also serves as the home folder, which keeps settings or plug-ins
        // configured on the machine from changing the result.
        const auto r = RunCli({"decode", "--home", dir.Path(), dir.File(c.name), out});
        // A failed run stops the test here, because the output file read below might not exist;
        // the message carries what the program said.
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.line) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(test::ReadFileBytes(out), c.ppm) << c.what;
    }
}

// Photos are shown as on a sheet: upright, alpha over the sheet background of the settings; the
// flags and the settings file turn that off.
TEST(CliDecode, ShowsPhotosUprightAndAlphaOverTheBackgroundUnlessTurnedOff) {
    TempDir dir;
    // The stored picture is 8 wide and 4 high; the Exif block put into it asks for a quarter turn,
    // so an upright reading has to report 4x8.
    test::WriteFileBytes(dir.File("phone.jpg"),
                         test::WithSegment(test::EncodeJpeg(test::SolidJpeg(8, 4, {90, 90, 90})),
                                           0xE1, test::ExifSegment(test::ExifBlock(6))));
    // One RGBA pixel with alpha 0. Blended, nothing of its colour is left and the default white
    // background shows; unblended, the hidden colour 230, 0, 36 comes out.
    test::WriteFileBytes(dir.File("clear.png"), test::MakePng(1, 1, 6, {230, 0, 36, 0}));
    struct Case {
        std::vector<std::string> flags;
        std::string file;
        std::string line;
        Bytes ppm;  // empty: not compared
    };
    // The phone.jpg cases need no pixel comparison: the order of the two sides in the printed line
    // already tells whether the picture was turned.
    const Case cases[] = {
        {{}, "phone.jpg", "4x8 bpp=24 transparent=none\n", {}},
        {{"--no-auto-orient"}, "phone.jpg", "8x4 bpp=24 transparent=none\n", {}},
        {{}, "clear.png", "1x1 bpp=24 transparent=none\n", Ppm(1, 1, {255, 255, 255})},
        {{"--no-blend-alpha"},
         "clear.png",
         "1x1 bpp=24 transparent=none\n",
         Ppm(1, 1, {230, 0, 36})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"decode", "--home", dir.Path(), dir.File(c.file),
                                      dir.File("out.ppm")};
        // The flags go behind the file names, so the cases also rely on options being accepted
        // after the operands.
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const auto r = RunCli(args);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, c.line) << c.file;
        if (!c.ppm.empty()) {
            EXPECT_EQ(test::ReadFileBytes(dir.File("out.ppm")), c.ppm) << c.file;
        }
    }
    // Asking for both opposites is a usage error, status 2, and not a case of the last flag
    // winning.
    const auto both = RunCli({"decode", "--home", dir.Path(), dir.File("phone.jpg"),
                              dir.File("out.ppm"), "--auto-orient", "--no-auto-orient"});
    EXPECT_EQ(both.status, 2) << both.err;
}

TEST(CliDecode, OutputToStandardOutputOrAPipeIsWrittenDirectly) {
    TempDir dir;
    test::WriteFileBytes(dir.File("p.png"), test::MakePng(1, 1, 2, {7, 8, 9}));
    const Bytes ppm = Ppm(1, 1, {7, 8, 9});
    const auto r = RunCli({"decode", "--home", dir.Path(), dir.File("p.png"), "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With "-" the picture itself takes standard output, so the describing line has to move to
    // stderr; mixed into stdout it would spoil the PPM.
    EXPECT_EQ(r.out, std::string(ppm.begin(), ppm.end()));
    EXPECT_EQ(r.err, "1x1 bpp=24 transparent=none\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("-")));
    // A pipe stays a pipe (a device such as /dev/null likewise): it is not replaced by a file.
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Bytes received;
    // The reader needs a thread of its own, started before the program: opening a pipe for writing
    // blocks until someone opens it for reading, and the other way round. Without it the program
    // would hang and RunCli would not return.
    std::thread reader([&] { received = test::ReadFileBytes(pipe); });
    const auto p = RunCli({"decode", "--home", dir.Path(), dir.File("p.png"), pipe});
    // Should the program not have opened the pipe, this lets the reader see its end.
    const int unblock = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    // With O_NONBLOCK the open fails at once when nobody is reading, which is the normal case
    // after the reader has finished; then there is nothing to close.
    if (unblock >= 0) close(unblock);
    // The thread writes received without a lock, so it may be looked at only after the join.
    reader.join();
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(received, ppm);
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
}

TEST(CliDecode, ReadsJpegsInColourAndGrey) {
    struct Case {
        const char* name;
        test::JpegFixture fixture;
        std::string line;
        int r, g, b;
    };
    // The grey picture is reported with 8 bits per pixel, yet PPM has three samples for each
    // pixel, so its single value 99 is expected as 99, 99, 99.
    const Case cases[] = {
        {"c.jpg", test::SolidJpeg(17, 9, {40, 160, 220}), "17x9 bpp=24 transparent=none\n", 40, 160,
         220},
        {"g.JPEG", test::SolidJpeg(5, 3, {99}, JCS_GRAYSCALE), "5x3 bpp=8 transparent=none\n", 99,
         99, 99},
    };
    TempDir dir;
    for (const Case& c : cases) {
        test::WriteFileBytes(dir.File(c.name), test::EncodeJpeg(c.fixture));
        const std::string out = dir.File("out.ppm");
        const auto r = RunCli({"decode", "--home", dir.Path(), dir.File(c.name), out});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.line) << c.name;
        const Bytes ppm = test::ReadFileBytes(out);
        // JPEG is lossy, so the whole file cannot be compared as in the PNG cases. The header is
        // matched exactly and the pixels within a tolerance.
        const Bytes header = Ppm(c.fixture.width, c.fixture.height, {});
        // For 17x9 this is 12 header bytes plus 459 pixel bytes, 471 in all. It has to stop the
        // test on a mismatch, as the loop below reads three bytes at a time and relies on a whole
        // number of pixels.
        ASSERT_EQ(ppm.size(), header.size() + size_t(c.fixture.width * c.fixture.height * 3));
        EXPECT_TRUE(std::equal(header.begin(), header.end(), ppm.begin())) << c.name;
        for (size_t i = header.size(); i < ppm.size(); i += 3) {
            // Each sample may be off by up to 4, which leaves room for the rounding of the colour
            // conversion and the compression.
            ASSERT_NEAR(ppm[i], c.r, 4) << c.name << " byte " << i;
            ASSERT_NEAR(ppm[i + 1], c.g, 4) << c.name << " byte " << i;
            ASSERT_NEAR(ppm[i + 2], c.b, 4) << c.name << " byte " << i;
        }
    }
}

// The chunks of a PNG file after its signature, each whole (length, type, data, CRC).
std::vector<Bytes> PngChunks(const Bytes& png) {
    std::vector<Bytes> chunks;
    // The walk starts behind the 8-byte signature. A chunk takes at least 12 bytes, 4 each for
    // length, type and CRC, so fewer remaining bytes end it. The length fields must be true to the
    // file, as they are not checked against its size.
    for (size_t at = 8; at + 12 <= png.size();) {
        // PNG stores the length with the highest byte first and counts the data alone. An IHDR has
        // 00 00 00 0D, 13 bytes of data, so its whole chunk is 25 bytes and the next one starts at
        // 8 + 25 = 33.
        const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 |
                              size_t{png[at + 2]} << 8 | png[at + 3];
        chunks.emplace_back(png.begin() + static_cast<long>(at),
                            png.begin() + static_cast<long>(at + 12 + length));
        at += 12 + length;
    }
    return chunks;
}

// PNG files that give no pixels: each one fails to read with its reason.
std::vector<std::pair<Bytes, std::string>> PngsWithoutPixels() {
    const Bytes rgb = test::SolidPng(3, 2, 9, 8, 7);
    const std::vector<Bytes> c = PngChunks(rgb);  // IHDR, IDAT, IEND
    const Bytes signature(rgb.begin(), rgb.begin() + 8);
    // Puts a file together from whole chunks behind a valid signature. Their CRCs are copied along
    // and stay right, so a failure comes from the missing or misplaced chunk and not from a
    // checksum.
    const auto join = [&](std::vector<Bytes> parts) {
        Bytes out = signature;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Bytes palette = test::MakePng(2, 1, 3, {0, 1}, {1, 2, 3, 4, 5, 6});
    const std::vector<Bytes> p = PngChunks(palette);  // IHDR, PLTE, IDAT, IEND
    // A tRNS chunk without data, placed between PLTE and IDAT where the format wants it, so that
    // its emptiness is the one thing unusual about the file.
    Bytes emptyTrns;
    test::PngChunk(emptyTrns, "tRNS", {});
    const std::string none = "PNG has no image data";
    // The order matters: FailuresWriteNothingAndNameTheFileAndTheReason picks these entries by
    // index, 0 to 4, and pairs them with its own descriptions. Put new entries at the end. The
    // Make test runs through the whole list.
    return {{{}, none},
            {join({c[0]}), none},
            {join({c[0], c[2]}), none},
            {join({c[1], c[0], c[1], c[2]}), "Read Image (PNG): Read Error"},
            {join({p[0], p[1], emptyTrns, p[2], p[3]}), none}};
}

TEST(CliDecode, FailuresWriteNothingAndNameTheFileAndTheReason) {
    TempDir dir;
    // The built-in readers only (an empty susieplg.cnf), whose reasons are pinned here.
    test::WriteFileText(dir.File("susieplg.cnf"), "");
    const Bytes jpeg = test::EncodeJpeg(test::SolidJpeg(4, 4, {1, 2, 3}));
    const auto noPixels = PngsWithoutPixels();
    struct Case {
        const char* what;
        const char* name;
        Bytes data;
        bool write;
        std::string reason;  // the whole reason, or empty to accept any
    };
    // The reader follows from the file extension and not from the contents: the same valid JPEG
    // bytes fail as .png, as .bmp and without an extension. An empty reason leaves the wording
    // open but still asks for a message.
    const Case cases[] = {
        {"JPEG data named .png", "j.png", jpeg, true, "PNG LoadStream: Not PNG Format"},
        {"JPEG data named .bmp", "j.bmp", jpeg, true, ""},
        {"GIF", "g.gif", test::TinyGif(), true, "Unknown picture file extension (.GIF)"},
        {"icon", "i.ico", test::TinyIcon(), true, "Unsupported picture type (.ICO)"},
        {"no extension", "noext", jpeg, true, "No picture file extension"},
        {"missing file", "missing.jpg", {}, false, ""},
        {"damaged JPEG", "bad.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0x00, 0x01}, true, ""},
        {"empty PNG", "empty.png", noPixels[0].first, true, noPixels[0].second},
        {"PNG of a header only", "header.png", noPixels[1].first, true, noPixels[1].second},
        {"PNG without IDAT", "no-idat.png", noPixels[2].first, true, noPixels[2].second},
        {"IDAT before IHDR", "idat-first.png", noPixels[3].first, true, noPixels[3].second},
        {"empty palette tRNS", "trns.png", noPixels[4].first, true, noPixels[4].second},
    };
    for (const Case& c : cases) {
        // The missing file is left uncreated, so its run meets a path that does not exist rather
        // than an empty file.
        if (c.write) test::WriteFileBytes(dir.File(c.name), c.data);
        // A new output folder for each case, apart from the one with the pictures, so that any
        // entry found in it afterwards was left by this run.
        TempDir outDir;
        const std::string picture = dir.File(c.name);
        const auto r = RunCli({"decode", "--home", dir.Path(), picture, outDir.File("o.ppm")});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        const std::string prefix = "zorvik-cli: " + picture + ": ";
        // rfind with position 0 looks at the start of the text alone, so this asks whether the
        // message begins with the prefix.
        ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << c.what << ": " << r.err;
        // The prefix and a line end alone would have exactly prefix.size() + 1 characters; one
        // more means that some reason is given.
        ASSERT_GT(r.err.size(), prefix.size() + 1) << c.what;
        EXPECT_EQ(r.err.back(), '\n') << c.what;
        // The first line end is also the last character, so the message is a single line even
        // where its wording is not pinned.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line";
        if (!c.reason.empty()) {
            EXPECT_EQ(r.err, prefix + c.reason + "\n") << c.what;
        }
        EXPECT_TRUE(FolderEntries(outDir.Path()).empty()) << c.what;
    }
}

// A settings file too large to be read is said on stderr; the picture is read with the defaults
// and the file is left as it is.
TEST(CliDecode, ASettingsFileTooLargeIsSaidAndLeftAsItIs) {
    TempDir dir;
    test::WriteFileBytes(dir.File("p.png"), test::SolidPng(2, 2, 1, 2, 3));
    const std::string settings = dir.File("zorvik.cfg");
    // 2 MiB of spaces. The text has no setting in it, so the warning can come from the size alone.
    const std::string huge(size_t{1} << 21, ' ');
    test::WriteFileText(settings, huge);
    const test::CliResult r =
        RunCli({"decode", "--home", dir.Path(), dir.File("p.png"), dir.File("p.ppm")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zorvik-cli: warning: Cannot read file \"" + settings +
                         "\": the file is too large; the settings were not read and the file is "
                         "left as it is\n");
    // Compares the full contents, so a settings file rewritten with defaults or cut short would be
    // noticed.
    EXPECT_EQ(test::ReadFileText(settings), huge);
}

// A damaged JPEG gets one verdict from a sheet drawn by the nearest rule (small cells: most rows,
// the last ones too, are skipped), a smoothly drawn sheet and decode: read, or not read.
TEST(CliDecode, ADamagedJpegGetsOneVerdictInEverySheetAndInDecode) {
    TempDir dir;
    for (const test::DamagedJpeg& file : test::DamagedJpegs()) {
        const std::string picture = dir.File("damaged.jpg");
        // Each damaged file overwrites the one before under the same name; the three runs that
        // follow read the same bytes.
        test::WriteFileBytes(picture, file.bytes);
        for (const char* drawing : {"--nearest", "--smooth"}) {
            // A new folder for each drawing, so the sheet checked below cannot be left over from
            // the run before.
            TempDir out;
            const auto r = RunCli({"make", "--home", dir.Path(), "--out", out.Path(), "--grid",
                                   "16x16", drawing, picture});
            // Make and decode tell of an unreadable picture by different codes: make gives 3 and
            // still writes its sheet, decode gives 1.
            EXPECT_EQ(r.status, file.readable ? 0 : 3)
                << file.what << ", " << drawing << ": " << r.err;
            // Works in both directions: a readable file must cause no message at all, and an
            // unreadable one must cause some.
            EXPECT_EQ(r.err.empty(), file.readable) << file.what << ", " << drawing;
            EXPECT_TRUE(std::filesystem::is_regular_file(out.File("THUMB-00000.jpg")));
        }
        TempDir out;
        const auto r = RunCli({"decode", "--home", dir.Path(), picture, out.File("o.ppm")});
        EXPECT_EQ(r.status, file.readable ? 0 : 1) << file.what << ", decode: " << r.err;
    }
}

// In a Make run such a picture is reported and counted like any other that cannot be read, and
// its cell stays empty.
TEST(CliDecode, PicturesWithoutPixelsAreReportedByMake) {
    TempDir dir;
    std::vector<std::string> args{"make", "--home", dir.Path(), "--out", dir.File("out")};
    std::string expected;
    int i = 0;
    for (const auto& [bytes, reason] : PngsWithoutPixels()) {
        args.push_back(dir.File("p" + std::to_string(i++) + ".png"));
        test::WriteFileBytes(args.back(), bytes);
        // The messages are collected in argument order and compared as one text, so make has to
        // report the pictures in the order given, one line each and nothing else.
        expected += "zorvik-cli: " + args.back() + ": " + reason + "\n";
    }
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, expected);
    // The sheet is written even though not one of the pictures could be read.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("out/THUMB-00000.jpg")));
}

TEST(CliDecode, AnUnwritableOutputFailsAndLeavesNothing) {
    TempDir dir;
    test::WriteFileBytes(dir.File("p.png"), test::SolidPng(2, 2, 1, 2, 3));
    const std::string out = dir.File("no-such-folder/o.ppm");
    const auto r = RunCli({"decode", "--home", dir.Path(), dir.File("p.png"), out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The message names the output path, not the picture, since the picture was read and the
    // writing failed.
    EXPECT_EQ(r.err, "zorvik-cli: " + out + ": cannot write the file: No such file or directory\n");
    // Neither the missing folder nor a temporary file has been created.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"p.png"});
}

TEST(CliDecode, ReplacesAnExistingOutputFile) {
    TempDir dir;
    test::WriteFileBytes(dir.File("p.png"), test::SolidPng(1, 1, 7, 8, 9));
    // The old text has 25 bytes and the new PPM 14, so writing over it without cutting the file
    // would leave 11 old bytes at the end and fail the comparison.
    test::WriteFileText(dir.File("o.ppm"), "older and longer contents");
    const auto r = RunCli({"decode", "--home", dir.Path(), dir.File("p.png"), dir.File("o.ppm")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadFileBytes(dir.File("o.ppm")), Ppm(1, 1, {7, 8, 9}));
    // The old name is still there once and no temporary file stays beside it.
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"o.ppm", "p.png"}));
}

#ifdef ZORVIK_SHIPPED_SPI_DIR
// A GIF is read by the plug-ins: named by the home folder's susieplg.cnf, or the installed ones
// when it has none; an empty susieplg.cnf leaves the built-in readers only. Which world applies
// follows the home folder: --home, else $XDG_CONFIG_HOME/zorvik/ for a program without settings
// files beside it.
TEST(CliDecode, TheHomeFolderSelectsTheReadingWorld) {
    TempDir pictures;
    test::WriteFileBytes(pictures.File("g.gif"), test::TinyGif());
    TempDir pluginHome;
    test::WriteFileText(pluginHome.File("susieplg.cnf"),
                        std::string(ZORVIK_SHIPPED_SPI_DIR) + "\n");
    TempDir builtInHome;
    test::WriteFileText(builtInHome.File("susieplg.cnf"), "");
    // Has no susieplg.cnf at all, which differs from an empty one: the installed plug-ins apply
    // here, while an empty file turns plug-ins off.
    TempDir plainHome;
    TempDir xdg;
    std::filesystem::create_directory(xdg.File("zorvik"));
    test::WriteFileText(xdg.File("zorvik/susieplg.cnf"),
                        std::string(ZORVIK_SHIPPED_SPI_DIR) + "\n");
    TempDir builtInXdg;
    std::filesystem::create_directory(builtInXdg.File("zorvik"));
    test::WriteFileText(builtInXdg.File("zorvik/susieplg.cnf"), "");
    TempDir plainXdg;
    struct Case {
        const char* what;
        std::vector<std::string> homeArgs;
        std::string xdgHome;
        int status;
    };
    // In the --home cases with a susieplg.cnf, XDG_CONFIG_HOME points to the opposite world, so
    // the status shows which folder was used. The third case expects 0 with a built-in-only XDG
    // folder: a --home folder without configuration does not fall back to the XDG one.
    const Case cases[] = {
        {"--home with plug-ins", {"--home", pluginHome.Path()}, builtInXdg.Path(), 0},
        {"--home with built-in readers only", {"--home", builtInHome.Path()}, xdg.Path(), 1},
        {"--home without configuration", {"--home", plainHome.Path()}, builtInXdg.Path(), 0},
        {"XDG home with plug-ins", {}, xdg.Path(), 0},
        {"XDG home with built-in readers only", {}, builtInXdg.Path(), 1},
        {"XDG home without configuration", {}, plainXdg.Path(), 0},
    };
    for (const Case& c : cases) {
        TempDir outDir;
        std::vector<std::string> args{"decode"};
        args.insert(args.end(), c.homeArgs.begin(), c.homeArgs.end());
        args.push_back(pictures.File("g.gif"));
        args.push_back(outDir.File("o.ppm"));
        // The variable is set in each case, also beside --home, so a value from the surrounding
        // environment cannot decide the result.
        const auto r = RunCli(args, "", {"XDG_CONFIG_HOME=" + c.xdgHome});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        if (c.status == 0) {
            // The bit depth is left open, as the line is matched only up to "bpp="; the size and
            // the single red pixel are pinned.
            EXPECT_EQ(r.out.rfind("1x1 bpp=", 0), 0u) << c.what << ": " << r.out;
            EXPECT_EQ(test::ReadFileBytes(outDir.File("o.ppm")), Ppm(1, 1, {255, 0, 0})) << c.what;
        } else {
            EXPECT_TRUE(FolderEntries(outDir.Path()).empty()) << c.what;
        }
    }
}
#endif

TEST(CliScaffolding, HelpVersionAndUsageErrors) {
    TempDir dir;
    test::WriteFileBytes(dir.File("p.png"), test::SolidPng(1, 1, 7, 8, 9));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outPart;  // must occur in stdout when not empty
    };
    // The commands with wrong operands name an existing, readable picture, so status 2 comes from
    // the arguments and not from a failed read. One and three file names are both refused, as
    // decode takes exactly two.
    const Case cases[] = {
        {{"--version"}, 0, "zorvik-cli "},
        {{"--help"}, 0, "decode"},
        {{"decode", "--help"}, 0, "PICTURE"},
        {{}, 2, ""},
        {{"nonsense"}, 2, ""},
        {{"decode"}, 2, ""},
        {{"decode", dir.File("p.png")}, 2, ""},
        {{"decode", dir.File("p.png"), dir.File("a.ppm"), dir.File("b.ppm")}, 2, ""},
        {{"decode", "--no-such-option", dir.File("p.png"), dir.File("a.ppm")}, 2, ""},
        {{"decode", "--home"}, 2, ""},
    };
    for (const Case& c : cases) {
        // The arguments joined by spaces label a failure, since these cases have no description of
        // their own.
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << joined << r.err;
        if (!c.outPart.empty()) {
            EXPECT_NE(r.out.find(c.outPart), std::string::npos) << joined << r.out;
        }
        // A usage error has to say something on stderr; the wording is left open.
        if (c.status == 2) {
            EXPECT_FALSE(r.err.empty()) << joined;
        }
    }
    // Holds for all the runs together: none of the refused commands had started to write a.ppm or
    // b.ppm.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"p.png"});
}

}  // namespace
}  // namespace zorvik
