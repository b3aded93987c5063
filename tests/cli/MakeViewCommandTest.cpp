// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "CliRun.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::ReadFileText;
using test::TempDir;

// A folder with an empty home (no settings file), an output folder and five small pictures.
struct CliFolder {
    // Must stay above home and out: members are built in the order they are declared, and both of
    // those call dir.File.
    TempDir dir;
    std::string home = dir.File("home");
    std::string out = dir.File("out");
    StringList pictures;
    CliFolder() {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(dir.File("pics"));
        for (int i = 0; i < 5; ++i) {
            // Even numbers become JPEGs and odd ones PNGs, so one run reads both formats. The
            // blank in "p 0.jpg" makes each name depend on being passed as a single argument.
            pictures.push_back(dir.File("pics/p " + std::to_string(i) + (i % 2 ? ".png" : ".jpg")));
            const auto level = static_cast<uint8_t>(40 * i);
            // Each picture has its own size and shape, from 60 x 40 for i = 0 through 70 x 55 to
            // the square 100 x 100 for i = 4.
            test::WriteFileBytes(pictures.back(),
                                 i % 2 ? test::SolidPng(60 + 10 * i, 40 + 15 * i, level, 0, 200)
                                       : test::EncodeJpeg(test::SolidJpeg(60 + 10 * i, 40 + 15 * i,
                                                                          {level, 100, 0})));
        }
    }
    // Puts --home straight after the verb, so head must hold at least the verb: begin() + 1 is
    // invalid on an empty list. {"make", "--out", o} becomes make --home H --out o and then the
    // five pictures. Pointing --home into the test folder lets a test decide which settings file
    // the run finds.
    StringList Args(StringList head, bool withPictures = true) const {
        head.insert(head.begin() + 1, {"--home", home});
        if (withPictures) head.insert(head.end(), pictures.begin(), pictures.end());
        return head;
    }
    // Counts the direct entries of out whatever their kind, so a stray temporary file or subfolder
    // would change the number as well.
    size_t FilesInOut() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++n;
        return n;
    }
};

// Five pictures at four to a 2 x 2 sheet give one full sheet and one with a single picture, hence
// two names after the folder line.
TEST(MakeCommand, WritesSheetsAndPrintsTheDoneList) {
    CliFolder s;
    StringList args = s.Args({"make", "--out", s.out, "--grid", "2x2", "--html"});
    args.push_back(s.pictures[1]);  // a name already listed is dropped
    const test::CliResult o = test::RunCli(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, s.out + "\nTHUMB-00000.jpg\nTHUMB-00001.jpg\n");
    for (const char* f :
         {"THUMB-00000.jpg", "THUMB-00001.jpg", "THUMB-00000.html", "THUMB-00001.html"}) {
        EXPECT_TRUE(FileExists(s.out + "/" + f)) << f;
    }
    // Two sheets and two pages, with nothing left beside them.
    EXPECT_EQ(s.FilesInOut(), 4u);
    // A second run continues the series.
    const test::CliResult again =
        test::RunCli(s.Args({"make", "--out", s.out, "--grid", "4x4", "--no-html"}));
    EXPECT_EQ(again.status, 0) << again.err;
    // A 4 x 4 sheet has 16 cells, so the five pictures need one. Its number is 2 because 00000 and
    // 00001 are already in the folder.
    EXPECT_EQ(again.out, s.out + "\nTHUMB-00002.jpg\n");
}

// Each bad flag set is added to a command that is otherwise complete, with an output folder and
// pictures, so the status 2 comes from the flags under test. Several sizes sit one step outside a
// limit: 319x240 and 320x239 are refused here, while AnySheetSizeInEitherFormat has 320x240
// accepted.
TEST(MakeCommand, UsageErrorsWriteNothing) {
    CliFolder s;
    // A list that never ends is cut at its size cap, not read for ever.
    const StringList bad[] = {
        {"--bogus"},
        {"--grid", "1x2"},
        {"--grid", "8"},
        {"--size", "319x240"},
        {"--size", "320x239"},
        {"--size", "16385x16384"},
        {"--size", "700"},
        {"--format", "gif"},
        {"--space", "4"},
        {"--quality", "0"},
        {"--quality", "101"},
        {"--background", "#12345"},
        {"--label-background", "reddish"},
        {"--sort", "size"},
        {"--caption-position", "middle"},
        {"--html", "--no-html"},
        {"--overlay-labels", "--no-overlay-labels"},
        {"--caption-font", "Serif:huge"},
        {"--list", s.dir.File("no-such-list.txt")},
        {"--list0", s.dir.File("no-such-list")},
        {"--list", "/dev/zero"},
    };
    for (const StringList& flags : bad) {
        StringList head{"make", "--out", s.out};
        head.insert(head.end(), flags.begin(), flags.end());
        const test::CliResult o = test::RunCli(s.Args(head));
        EXPECT_EQ(o.status, 2) << flags[0];
        EXPECT_FALSE(o.err.empty()) << flags[0];
        EXPECT_EQ(o.out, "") << flags[0];
    }
    // The flags are fine this time and the missing pictures are the error, so the message is
    // checked too.
    const test::CliResult none = test::RunCli(s.Args({"make", "--out", s.out}, false));
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no pictures"), std::string::npos);
    // One check covers the whole test, since every run above was given the same output folder.
    EXPECT_EQ(s.FilesInOut(), 0u);
}

// The cases share one output folder and depend on their order: the number goes up across both
// formats, so the PNG that follows THUMB-00000.jpg is 00001, not a new 00000. The flags also show
// that blanks around the x and an upper-case format name are accepted.
TEST(MakeCommand, AnySheetSizeInEitherFormat) {
    struct Case {
        StringList flags;
        std::string file;  // the one sheet written
        int width, height;
    };
    const Case cases[] = {
        {{"--size", "320x240"}, "THUMB-00000.jpg", 320, 240},
        {{"--size", "321 x 243", "--format", "png"}, "THUMB-00001.png", 321, 243},
        {{"--size", "1600x1200", "--format", "PNG"}, "THUMB-00002.png", 1600, 1200},
        {{"--size", "999x777", "--format", "jpg"}, "THUMB-00003.jpg", 999, 777},
    };
    CliFolder s;
    for (const Case& c : cases) {
        // Six cells hold the five pictures, so each case writes exactly one sheet.
        StringList head{"make", "--out", s.out, "--grid", "3x2", "--json"};
        head.insert(head.end(), c.flags.begin(), c.flags.end());
        const test::CliResult o = test::RunCli(s.Args(head));
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("{\"file\": \"" + c.file + "\", \"page\": null, \"written\": true}"),
                  std::string::npos)
            << o.out;
        // The sheet's own size, read from the file's header.
        const std::vector<uint8_t> bytes = test::ReadFileBytes(s.out + "/" + c.file);
        // Guards the PNG reads below, which reach up to byte 23.
        ASSERT_GT(bytes.size(), 24u);
        if (c.file.ends_with(".png")) {
            // PNG stores its numbers with the high byte first. A width of 321 is the bytes 0, 0,
            // 1, 65, which give 256 + 65.
            const auto be32 = [&](size_t at) {
                return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
            };
            // The width follows the 8-byte signature and the length and type of the first chunk, 4
            // bytes each, so it starts at 16 and the height at 20.
            EXPECT_EQ(be32(16), c.width);
            EXPECT_EQ(be32(20), c.height);
        } else {
            const test::JpegFrame frame = test::ReadJpegFrame(bytes);
            EXPECT_EQ(frame.width, c.width);
            EXPECT_EQ(frame.height, c.height);
        }
    }
    EXPECT_EQ(s.FilesInOut(), 4u);
}

// Neither the folder nor its parent exists beforehand. Looking for the second sheet shows that the
// new folder serves the whole run, not just its first write.
TEST(MakeCommand, AMissingFolderIsMadeAndTakesEverySheet) {
    CliFolder s;
    const std::string missing = s.dir.File("missing/folder");
    const test::CliResult o = test::RunCli(s.Args({"make", "--out", missing, "--grid", "2x2"}));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, missing + "\nTHUMB-00000.jpg\nTHUMB-00001.jpg\n");
    EXPECT_TRUE(FileExists(missing + "/THUMB-00001.jpg"));
}

TEST(MakeCommand, StartsFromTheSettingsFileAndNeverWritesIt) {
    CliFolder s;
    // Prefix "FROMCFG", output folder s.out, size 1 (800 x 600), grid 2 x 2, HTML on.
    const StringList lines{"136", "191",      "0",        "0", "FROMCFG",   s.out, "1",
                           "2",   "2",        "1",        "0", "1",         "50",  "0",
                           "",    "16777215", "16777215", "1", "Config End"};
    const std::string cfg = s.home + "/zorvik.cfg";
    SaveStringsToFile(lines, cfg);
    // Taken from the disk after saving, so the comparison at the end is byte for byte, line ends
    // included.
    const std::string before = ReadFileText(cfg);

    // No --out is given: the folder, like the prefix and the grid, has to come from the file.
    const test::CliResult o = test::RunCli(s.Args({"make"}));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, s.out + "\nFROMCFG-00000.jpg\nFROMCFG-00001.jpg\n");
    EXPECT_NE(ReadFileText(s.out + "/FROMCFG-00000.html").find("WIDTH=\"800\" HEIGHT=\"600\""),
              std::string::npos);
    // Flags win over the file.
    const test::CliResult o2 =
        test::RunCli(s.Args({"make", "--prefix", "FLAG", "--grid", "3x2", "--no-html"}));
    EXPECT_EQ(o2.status, 0) << o2.err;
    // The folder still comes from the file. The number starts again at 00000 although
    // FROMCFG-00000 and 00001 are there, because each prefix has a series of its own.
    EXPECT_EQ(o2.out, s.out + "\nFLAG-00000.jpg\n");
    EXPECT_FALSE(FileExists(s.out + "/FLAG-00000.html"));
    EXPECT_EQ(ReadFileText(cfg), before);
}

// The index counts from 0, so 4 is the last of the five pictures and the sheet has one filled cell
// and three empty ones.
TEST(ViewCommand, WritesThePpmSheetFromIndexN) {
    CliFolder s;
    const std::string ppm = s.dir.File("sheet.ppm");
    const test::CliResult o =
        test::RunCli(s.Args({"view", "--at", "4", "--grid", "2x2", "--no-names", "--size",
                             "800x600", "--background", "#00ff00", "-o", ppm}));
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string bytes = ReadFileText(ppm);
    const std::string header = "P6\n800 600\n255\n";
    // Has to stop the test on a mismatch, as the pixel reads below rely on the full length: 15
    // header bytes and 1,440,000 of pixels.
    ASSERT_EQ(bytes.size(), header.size() + 800u * 600u * 3u);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // Rows run from the top with three bytes a pixel, so (600, 450) starts 3 * (450 * 800 + 600) =
    // 1,081,800 bytes after the header.
    auto pixel = [&](int x, int y) {
        return bytes.substr(header.size() + 3 * (static_cast<size_t>(y) * 800 + x), 3);
    };
    // The explicit length 3 is needed because a string built from the bare literal would end at
    // its first zero byte and be empty.
    EXPECT_EQ(pixel(0, 0), std::string("\0\0\0", 3));        // the frame of the one cell drawn
    EXPECT_EQ(pixel(600, 450), std::string("\0\xff\0", 3));  // cells without a picture
    EXPECT_EQ(s.FilesInOut(), 0u);                           // no JPEG, no page

    // 5 is one past the last index and -1 is below the first; both are usage errors.
    for (const char* at : {"5", "-1"}) {
        const test::CliResult bad = test::RunCli(s.Args({"view", "--at", at, "-o", ppm}));
        EXPECT_EQ(bad.status, 2) << at;
    }
    const test::CliResult noOutput = test::RunCli(s.Args({"view"}));
    EXPECT_EQ(noOutput.status, 2);
}

// A caption gets a band of its own: the first cell's frame starts under it. --overlay-labels,
// or "overlaylabels=1" in the settings file, puts the grid over the whole sheet again, and
// --no-overlay-labels wins over the file.
TEST(ViewCommand, TheCaptionHasItsBandUnlessOverlaid) {
    CliFolder s;
    const std::string ppm = s.dir.File("sheet.ppm");
    // Draws the sheet with the given flags and returns the first row whose leftmost pixel is
    // black, which is where the top cell's frame begins, or -1 if no row has one. Each call
    // overwrites the same ppm file.
    const auto firstFrameRow = [&](const StringList& flags) {
        StringList head{"view",         "--grid",  "2x2", "--caption", "Holiday",
                        "--background", "#00ff00", "-o",  ppm};
        head.insert(head.end(), flags.begin(), flags.end());
        const test::CliResult o = test::RunCli(s.Args(head));
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string bytes = ReadFileText(ppm);
        const size_t header = std::string("P6\n640 480\n255\n").size();
        EXPECT_EQ(bytes.size(), header + 640u * 480u * 3u);
        // Column 0 lies left of the centred caption: only the background and frames are there.
        for (int y = 0; y < 480 && header + 3u * 640u * static_cast<size_t>(y) + 3 <= bytes.size();
             ++y) {
            if (bytes.substr(header + 3u * 640u * static_cast<size_t>(y), 3) ==
                std::string("\0\0\0", 3))
                return y;
        }
        return -1;
    };
    // Measured before a settings file exists, so this is the built-in behaviour that the last
    // check compares with.
    const int banded = firstFrameRow({});
    EXPECT_GT(banded, 8);
    EXPECT_EQ(firstFrameRow({"--overlay-labels"}), 0);
    // From here on each run finds this file in its home. Its 8 x 6 grid does not matter, since
    // --grid 2x2 on the command line wins.
    SaveStringsToFile({"136",      "191",      "0",  "0",          "THUMB",
                       s.out,      "0",        "8",  "6",          "1",
                       "0",        "1",        "50", "0",          "",
                       "16777215", "16777215", "0",  "Config End", "overlaylabels=1"},
                      s.home + "/zorvik.cfg");
    EXPECT_EQ(firstFrameRow({}), 0);
    // Expecting the very same row, not merely one above 0, shows that the flag brings back the
    // full band.
    EXPECT_EQ(firstFrameRow({"--no-overlay-labels"}), banded);
}

// Help is asked for without pictures or an output folder and still ends with status 0. The loop
// checks flags both verbs share; the two lines after it check one flag for each verb.
TEST(CliHelp, EachVerbDescribesItsFlags) {
    for (const char* verb : {"make", "view"}) {
        const test::CliResult o = test::RunCli({verb, "--help"});
        EXPECT_EQ(o.status, 0) << verb;
        for (const char* flag : {"--grid", "--size", "--caption-font", "--home", "--list"}) {
            EXPECT_NE(o.out.find(flag), std::string::npos) << verb << " " << flag;
        }
    }
    EXPECT_NE(test::RunCli({"make", "--help"}).out.find("--label-background"), std::string::npos);
    EXPECT_NE(test::RunCli({"view", "--help"}).out.find("--at"), std::string::npos);
}

}  // namespace
}  // namespace zorvik
