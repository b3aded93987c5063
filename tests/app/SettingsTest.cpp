// SPDX-License-Identifier: MIT
#include "app/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WriteFaults.h"

namespace zorvik {
namespace {

using test::ReadFileText;
using test::TempDir;
using test::WriteFileText;

// A settings file's lines with values that all differ from the defaults.
StringList SampleLines() {
    // The position in this list is the meaning of a value: indexes 0 and 1 are top and left, 2 and
    // 3 the window size that is written but not read, 4 and 5 the prefix and output folder, 6 to
    // 13 sheet options, 14 the picture folder, 15 and 16 colours, 17 the HTML flag, 18 the marker.
    // The cases below edit by these indexes, so moving an entry here changes what they all test.
    return {"40", "50", "700", "500", "PFX",   "/out/dir", "3",     "12", "4",         "0",
            "2",  "0",  "80",  "1",   "/pics", "255",      "65280", "1",  "Config End"};
}

// Options and window state as the file of SampleLines() leaves them.
void ExpectSampleApplied(const TSheetOptions& o, const TSavedWindowState& w) {
    // Width and height are left out on purpose: reading does not restore them, and that lets the
    // case with text in those two lines share this check. EXPECT rather than ASSERT reports every
    // wrong field in one run.
    EXPECT_EQ(w.top, 40);
    EXPECT_EQ(w.left, 50);
    EXPECT_EQ(o.prefix, "PFX");
    EXPECT_EQ(o.outputFolder, "/out/dir");
    EXPECT_EQ(o.sizeIndex, 3);
    EXPECT_EQ(o.divX, 12);
    EXPECT_EQ(o.divY, 4);
    EXPECT_FALSE(o.showFileName);
    EXPECT_EQ(o.space, 2);
    EXPECT_FALSE(o.autoPrefix);
    EXPECT_EQ(o.jpegQuality, 80);
    EXPECT_TRUE(o.grayScale);
    EXPECT_EQ(w.pictureFolder, "/pics");
    EXPECT_EQ(o.nameBackColor, 255);
    EXPECT_EQ(o.backgroundColor, 65280);
    EXPECT_TRUE(o.makeHtml);
}

// Saves, loads into fresh objects and compares, then checks the exact bytes on disk. Both halves
// are needed: a writer and a reader that swapped the same two lines would still round-trip, and
// only the byte check would show it.
TEST(SettingsFile, RoundTripRestoresEveryValueWithTheQualityFloor) {
    TempDir dir;
    const std::string home = dir.Path() + "/";
    TSheetOptions saved;
    saved.sizeIndex = 5;
    saved.divX = 16;
    saved.divY = 2;
    saved.space = 3;
    saved.showFileName = false;
    saved.prefix = "Trip 2024, \"day\" #1 \xE6\x97\x85";  // spaces, comma, quotes, UTF-8
    saved.autoPrefix = false;
    saved.outputFolder = "/home/u/Sheets out/";
    saved.makeHtml = true;
    // Below the floor of 25 on purpose. The file keeps the 10 as given and reading lifts it to 25,
    // so the limit belongs to reading and not to saving.
    saved.jpegQuality = 10;
    saved.grayScale = true;
    saved.backgroundColor = clBtnFace;  // a system colour: negative
    // Red is the lowest byte, so this is 1 + 2 * 256 + 3 * 65536 = 197121, the number expected in
    // the file text below.
    saved.nameBackColor = RGBColor(1, 2, 3);
    TSavedWindowState window{-20, 3000, 640, 480, "/home/u/Pictures"};

    ASSERT_TRUE(SaveSettings(home, saved, window));

    TSheetOptions loaded;
    TSavedWindowState loadedWindow;
    LoadSettings(home, loaded, loadedWindow);
    // Quality is the one option that does not come back as saved; comparing whole objects also
    // catches an option that is neither written nor read.
    TSheetOptions expected = saved;
    expected.jpegQuality = 25;
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(loadedWindow.top, -20);
    EXPECT_EQ(loadedWindow.left, 3000);
    EXPECT_EQ(loadedWindow.pictureFolder, "/home/u/Pictures");

    // Every line ends in CR LF, the marker included, and flags are written as 0 or 1. The 640 and
    // 480 are in the file although loading passes over them, because the later lines are found by
    // their position.
    const std::string text = ReadFileText(SettingsFileName(home));
    EXPECT_EQ(text, "-20\r\n3000\r\n640\r\n480\r\n" + saved.prefix +
                        "\r\n/home/u/Sheets out/\r\n5\r\n16\r\n2\r\n0\r\n3\r\n0\r\n10\r\n1\r\n"
                        "/home/u/Pictures\r\n197121\r\n-2147483633\r\n1\r\nConfig End\r\n");
    // Nothing but the settings file is left in the folder (no temporary file).
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Pins the 19 lines written for default values. An option added later must not appear here while
// it holds its default, or files of users who never touched it would change.
TEST(SettingsFile, DefaultsWrittenAsDesigned) {
    TSheetOptions options;
    options.outputFolder = "/home/u/";
    // A default window state has no size and no picture folder, hence the two zeros at indexes 2
    // and 3 and the empty text at index 14. The empty line must still be written, since dropping
    // it would move both colours and the HTML flag up by one.
    const StringList lines = SettingsLines(options, TSavedWindowState{});
    const StringList expected = {"136", "191",      "0",        "0", "THUMB",     "/home/u/", "0",
                                 "8",   "6",        "1",        "0", "1",         "50",       "0",
                                 "",    "16777215", "16777215", "0", "Config End"};
    EXPECT_EQ(lines, expected);
}

// One row of the reading table: edit turns the sample into the input, check looks at what came
// out. A check needs to name only the fields its edit is about, so a new rule costs one row and no
// new test.
struct ReadCase {
    const char* name;
    std::function<void(StringList&)> edit;  // changes SampleLines()
    std::function<void(const TSheetOptions&, const TSavedWindowState&)> check;
};

// Each case starts from SampleLines() and from default values.
const std::vector<ReadCase>& ReadCases() {
    // Built on the first call and then shared. The rows hold no lines of their own, only functions
    // that edit a copy handed to them, so no case can spoil the input of the next.
    static const std::vector<ReadCase> cases = {
        {"whole file", [](StringList&) {}, ExpectSampleApplied},
        {"lines after the end marker ignored",
         [](StringList& l) {
             // The region after the marker is also where the named options are read, so lines
             // there that carry no known name have to be passed over without an effect on the 19
             // before them.
             l.insert(l.end(), {"0", "garbage", "99"});
         },
         ExpectSampleApplied},
        {"window size lines may hold anything",
         [](StringList& l) {
             l[2] = "wide";
             l[3] = "";
         },
         ExpectSampleApplied},
        {"short file: lines present applied, the rest default", [](StringList& l) { l.resize(9); },
         [](const TSheetOptions& o, const TSavedWindowState& w) {
             // Cutting to 9 keeps indexes 0 to 8, so divY is the last value applied. Quality is
             // then the default 50 and not the sample's 80, which shows that missing lines leave
             // the caller's values alone instead of setting them to 0.
             EXPECT_EQ(w.top, 40);
             EXPECT_EQ(o.prefix, "PFX");
             EXPECT_EQ(o.divY, 4);
             EXPECT_TRUE(o.showFileName);  // line 9 missing
             EXPECT_EQ(o.space, 0);
             EXPECT_EQ(o.jpegQuality, 50);
             EXPECT_EQ(o.backgroundColor, clWhite);
             EXPECT_FALSE(o.makeHtml);
         }},
        {"file of 3 lines: top and left only", [](StringList& l) { l.resize(3); },
         [](const TSheetOptions& o, const TSavedWindowState& w) {
             // Index 2, the third line, is the unread width, so no sheet option may differ from a
             // fresh object.
             EXPECT_EQ(w.top, 40);
             EXPECT_EQ(w.left, 50);
             EXPECT_EQ(o, TSheetOptions{});
         }},
        {"17 lines: the flag of line 17 keeps its default", [](StringList& l) { l.resize(17); },
         [](const TSheetOptions& o, const TSavedWindowState&) {
             // The last index here is 16, so the background colour is applied and the flag after
             // it has no line.
             EXPECT_EQ(o.backgroundColor, 65280);
             EXPECT_FALSE(o.makeHtml);
         }},
        {"18 lines: line 17 is not read even when it holds 1", [](StringList& l) { l.resize(18); },
         [](const TSheetOptions& o, const TSavedWindowState&) {
             // Index 17 exists and holds the sample's 1, yet the flag stays off: it counts only
             // when at least 19 lines are there, that is, when something follows it. Relaxing that
             // bound to 18 would break this row.
             EXPECT_EQ(o.backgroundColor, 65280);
             EXPECT_FALSE(o.makeHtml);
         }},
        {"18 lines with the end marker at index 17",
         [](StringList& l) {
             l.resize(18);
             // Eighteen lines again, now with the marker where the flag would be; the marker must
             // not be taken for a flag that is set.
             l[17] = "Config End";
         },
         [](const TSheetOptions& o, const TSavedWindowState&) { EXPECT_FALSE(o.makeHtml); }},
        {"19 lines: line 17 read", [](StringList& l) { l[17] = "7"; },
         [](const TSheetOptions& o, const TSavedWindowState&) { EXPECT_TRUE(o.makeHtml); }},
        {"empty prefix and folder lines restore empty texts",
         [](StringList& l) {
             // The sample has text in all three places, so an empty result proves that an empty
             // line is applied and not treated as missing. The check of divX shows that the empty
             // lines still count as positions.
             l[4] = "";
             l[5] = "";
             l[14] = "";
         },
         [](const TSheetOptions& o, const TSavedWindowState& w) {
             EXPECT_EQ(o.prefix, "");
             EXPECT_EQ(o.outputFolder, "");
             EXPECT_EQ(w.pictureFolder, "");
             EXPECT_EQ(o.divX, 12);
         }},
        {"number lines holding text give 0, then clamped",
         [](StringList& l) {
             // The list names every number line that is read: 2 and 3 are skipped because reading
             // ignores them, 4, 5 and 14 because they are text.
             for (int i : {0, 1, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17}) l[i] = "abc";
             // These four replace the plain text with near misses. A number with something after
             // it gives 0 and not its leading 1, a blank gives 0, a value too large gives 0
             // instead of wrapping or stopping at the largest integer, and two signs in a row give
             // 0.
             l[9] = "1x";
             l[13] = " ";
             l[16] = "99999999999";  // does not fit 32 bits
             l[15] = "+-5";
         },
         [](const TSheetOptions& o, const TSavedWindowState& w) {
             EXPECT_EQ(w.top, 0);
             EXPECT_EQ(w.left, 0);
             // A 0 is then put through the usual limits: it is a valid size index and spacing, but
             // both divisions rise to 2 and quality to 25. The flag for the file name, on by
             // default, ends off, so bad text is read as 0 and does not keep the default.
             EXPECT_EQ(o.sizeIndex, 0);
             EXPECT_EQ(o.divX, 2);
             EXPECT_EQ(o.divY, 2);
             EXPECT_FALSE(o.showFileName);
             EXPECT_EQ(o.space, 0);
             EXPECT_FALSE(o.autoPrefix);
             EXPECT_EQ(o.jpegQuality, 25);
             EXPECT_FALSE(o.grayScale);
             EXPECT_EQ(o.nameBackColor, 0);
             EXPECT_EQ(o.backgroundColor, 0);
             EXPECT_FALSE(o.makeHtml);
             EXPECT_EQ(o.prefix, "PFX");  // text lines after them still read
         }},
        {"out-of-range values clamped, flags any non-zero",
         [](StringList& l) {
             // Each value lies outside its range: 40 divisions become 16, -3 become 2, a spacing
             // of 9 becomes 3 and a quality of 500 becomes 100. The flag of -1 counts as on
             // because only 0 is off.
             l[7] = "40";
             l[8] = "-3";
             l[9] = "-1";
             l[10] = "9";
             l[12] = "500";
         },
         [](const TSheetOptions& o, const TSavedWindowState&) {
             EXPECT_EQ(o.divX, 16);
             EXPECT_EQ(o.divY, 2);
             EXPECT_TRUE(o.showFileName);
             EXPECT_EQ(o.space, 3);
             EXPECT_EQ(o.jpegQuality, 100);
         }},
        {"quality below the floor and signs and blanks around numbers",
         [](StringList& l) {
             // A negative quality goes to the floor of 25 like any other low value. Blanks on both
             // sides and one leading plus are accepted, so the second line reads as 5, which lies
             // within 2 to 16 and is kept.
             l[12] = "-7";
             l[7] = " +5 ";
         },
         [](const TSheetOptions& o, const TSavedWindowState&) {
             EXPECT_EQ(o.jpegQuality, 25);
             EXPECT_EQ(o.divX, 5);
         }},
        {"size index 6 selects entry 0", [](StringList& l) { l[6] = "6"; },
         [](const TSheetOptions& o, const TSavedWindowState&) { EXPECT_EQ(o.sizeIndex, 0); }},
        {"size index -1 selects entry 0", [](StringList& l) { l[6] = "-1"; },
         [](const TSheetOptions& o, const TSavedWindowState&) { EXPECT_EQ(o.sizeIndex, 0); }},
        {"size index 5 kept", [](StringList& l) { l[6] = "5"; },
         [](const TSheetOptions& o, const TSavedWindowState&) { EXPECT_EQ(o.sizeIndex, 5); }},
        {"negative colours kept",
         [](StringList& l) {
             // Colours are not clamped, since system colours are negative: -2147483633 is the
             // lowest 32-bit integer plus 15, and -2147483643 is the same plus 5. Forcing them to
             // 0 or above would turn both into black.
             l[15] = "-2147483633";
             l[16] = "-2147483643";
         },
         [](const TSheetOptions& o, const TSavedWindowState&) {
             EXPECT_EQ(o.nameBackColor, clBtnFace);
             EXPECT_EQ(o.backgroundColor, clWindow);
         }},
    };
    return cases;
}

// Runs every row from new sample lines and new default objects. Reading changes only the values it
// finds lines for, so objects carried over from one row would hide a missing value in the next.
TEST(SettingsFile, ReadingTable) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        StringList lines = SampleLines();
        c.edit(lines);
        TSheetOptions options;
        // Left at their defaults, which differ from the sample in every value that is read; a
        // check can thus tell a line that was applied from one that was not.
        TSavedWindowState window;
        ApplySettingsLines(lines, options, window);
        c.check(options, window);
    }
}

// Ties the stored number to the text of its entry in the size list. Files keep only the index, so
// inserting or reordering entries would silently give users another sheet size.
TEST(SettingsFile, LineSixHoldingThreeSelects1200x900) {
    StringList lines = SampleLines();
    lines[6] = "3";
    TSheetOptions options;
    TSavedWindowState window;
    ApplySettingsLines(lines, options, window);
    // Stops the test here when the index is wrong, before it is used to reach into the table
    // below.
    ASSERT_EQ(options.sizeIndex, 3);
    EXPECT_STREQ(kSheetSizes[static_cast<size_t>(options.sizeIndex)].text, "1200 x 900");
}

// Goes through real files, unlike the table above, so it covers the splitting into lines as well
// as their reading.
TEST(SettingsFile, FileLineEndsAndMissingFile) {
    struct Case {
        const char* name;
        const char* separator;
    };
    // CR LF has to count as one break. Taken as two, it would put an empty line after each value,
    // and the left edge at index 1 would read as 0.
    for (const Case& c : {Case{"LF", "\n"}, Case{"CR", "\r"}, Case{"CR LF", "\r\n"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string text;
        // The separator also follows the last line, so the text ends in a break as a saved file
        // does.
        for (const std::string& line : SampleLines()) text += line + c.separator;
        WriteFileText(dir.File(kSettingsFileName), text);
        TSheetOptions options;
        TSavedWindowState window;
        LoadSettings(dir.Path() + "/", options, window);
        ExpectSampleApplied(options, window);
    }

    TempDir dir;
    TSheetOptions options;
    // Set to something other than the default so that the test can tell values left untouched from
    // values reset to their defaults.
    options.outputFolder = "/default/";
    TSavedWindowState window;
    LoadSettings(dir.Path() + "/", options, window);  // no file: nothing changes
    TSheetOptions expected;
    expected.outputFolder = "/default/";
    EXPECT_EQ(options, expected);
    EXPECT_EQ(window.top, 136);
    EXPECT_EQ(window.left, 191);
}

// A settings file that is a pipe or a device is not read (it would block or never end), nor one
// over the size cap: every value keeps its default, the reason is given, and the file is not
// replaced when the settings are saved.
TEST(SettingsFile, SpecialOrHugeFileIsNotReadSaidAndLeftAsItIs) {
    TempDir dir;
    const std::string home = dir.Path() + "/";
    const std::string file = dir.File(kSettingsFileName);
    std::string huge;
    for (const std::string& line : SampleLines()) huge += line + "\r\n";
    // One byte over the cap, the smallest size that must be refused. The text begins with valid
    // sample lines, so a reader that took just the first part would apply them and fail the check
    // for defaults.
    huge.resize(kMaxSettingsBytes + 1, ' ');
    // Each function puts one kind of unreadable file at the settings name. The order matches the
    // reasons below, which are picked by the same index.
    const std::vector<std::function<void()>> makers = {
        [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
        [&] { ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0); },
        [&] { WriteFileText(file, huge); },
    };
    const std::string kept = "; the settings were not read and the file is left as it is";
    const std::string reasons[] = {
        "Cannot read file \"" + file + "\": Not a regular file" + kept,
        "Cannot read file \"" + file + "\": Not a regular file" + kept,
        "Cannot read file \"" + file + "\": the file is too large" + kept,
    };
    for (size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        // Clears what the round before left; it does nothing in the first round. On a symbolic
        // link it removes the link and not the device behind it.
        std::filesystem::remove(file);
        makers[i]();
        TSheetOptions options;
        TSavedWindowState window;
        EXPECT_EQ(LoadSettings(home, options, window), reasons[i]);
        EXPECT_EQ(options, TSheetOptions{});
        EXPECT_EQ(window.top, 136);

        // Looks at the entry itself and does not follow a link, so replacing the link to the
        // device with a regular file would show as a changed type.
        const auto before = std::filesystem::symlink_status(file).type();
        EXPECT_FALSE(SaveSettings(home, options, window));
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
    }
    // The oversized file was the last one made, so it is still there after the loop; its type
    // alone would not show that its content had been overwritten.
    EXPECT_EQ(ReadFileText(file), huge);
    // No file at all is no reason to say anything.
    std::filesystem::remove(file);
    TSheetOptions options;
    TSavedWindowState window;
    EXPECT_EQ(LoadSettings(home, options, window), "");
}

// Text lines are bytes: a prefix or folder that is not UTF-8 comes back exactly as it was.
TEST(SettingsFile, TextThatIsNotUtf8RoundTripsByteForByte) {
    TempDir dir;
    const std::string home = dir.Path() + "/";
    TSheetOptions options;
    // FF and FE occur nowhere in UTF-8. The folder below has lead bytes without the bytes that
    // must follow them, and the picture folder has continuation bytes with no lead, so repairing
    // or rejecting any of these forms would change a text.
    options.prefix = "TH\xFF\xFEUMB";
    options.outputFolder = "/out/caf\xE9/\xC3";
    TSavedWindowState window;
    window.pictureFolder = "/pics/\x80\xBF";
    ASSERT_TRUE(SaveSettings(home, options, window));
    // Checks the bytes in the file before loading it again; otherwise an encoding on saving that
    // is undone on loading would go unnoticed.
    const StringList lines = SplitLines(ReadFileText(home + kSettingsFileName));
    EXPECT_EQ(lines.at(4), options.prefix);
    EXPECT_EQ(lines.at(5), options.outputFolder);
    EXPECT_EQ(lines.at(14), window.pictureFolder);
    TSheetOptions loaded;
    TSavedWindowState loadedWindow;
    EXPECT_EQ(LoadSettings(home, loaded, loadedWindow), "");
    EXPECT_EQ(loaded.prefix, options.prefix);
    EXPECT_EQ(loaded.outputFolder, options.outputFolder);
    EXPECT_EQ(loadedWindow.pictureFolder, window.pictureFolder);
}

// Such a file cannot come from plain text settings, but it can be found on disk. The cut applies
// to the one line only and does not end the reading of the file.
TEST(SettingsFile, TextLinesAreCutAtANul) {
    TempDir dir;
    StringList lines = SampleLines();
    // The lengths are given because a string made from the bare literal would already end at the
    // NUL. The folder is 4 + 1 + 10 = 15 bytes.
    lines[4] = std::string("ab\0cd", 5);
    lines[5] = std::string("/out\0/elsewhere", 15);
    WriteFileText(dir.File(kSettingsFileName), JoinLines(lines));
    TSheetOptions options;
    TSavedWindowState window;
    LoadSettings(dir.Path() + "/", options, window);
    EXPECT_EQ(options.prefix, "ab");
    EXPECT_EQ(options.outputFolder, "/out");
    EXPECT_EQ(options.divX, 12);  // later lines read as ever
}

// Values are found by line number, so a break inside a text must not reach the file. Written out,
// the two texts here would take two lines more, and index 7 would hold "b" in place of the
// division count: read as 0, then raised to 2 instead of 9.
TEST(SettingsFile, TextWithLineBreakDoesNotShiftLaterLines) {
    TempDir dir;
    const std::string home = dir.Path() + "/";
    TSheetOptions saved;
    saved.prefix = "two\nlines";
    saved.outputFolder = "/a\r\nb";
    saved.divX = 9;
    ASSERT_TRUE(SaveSettings(home, saved, TSavedWindowState{}));
    TSheetOptions loaded;
    TSavedWindowState window;
    LoadSettings(home, loaded, window);
    EXPECT_EQ(loaded.prefix, "two");
    EXPECT_EQ(loaded.outputFolder, "/a");
    EXPECT_EQ(loaded.divX, 9);
}

// Saving reports failure by its return value and throws nothing. Both cases fail for reasons of
// the folder, and the second also looks at what is left there.
TEST(SettingsFile, WriteFailuresAreQuietAndKeepTheOldFile) {
    TempDir dir;
    // A folder that does not exist.
    EXPECT_FALSE(SaveSettings(dir.Path() + "/missing/", TSheetOptions{}, TSavedWindowState{}));

    // The settings name taken by a folder that cannot be replaced: it stays, and no temporary
    // file is left behind.
    const std::string home = dir.Path() + "/home/";
    std::filesystem::create_directories(home + kSettingsFileName);
    // The file inside makes the folder non-empty, so it cannot be removed or replaced by a simple
    // rename, and its content shows later that nothing in it was touched.
    WriteFileText(home + kSettingsFileName + "/keep", "x");
    EXPECT_FALSE(SaveSettings(home, TSheetOptions{}, TSavedWindowState{}));
    EXPECT_EQ(ReadFileText(home + kSettingsFileName + "/keep"), "x");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home)) {
        ++entries;
    }
    // The one entry is the folder that has the settings name.
    EXPECT_EQ(entries, 1);
}

// A zorvik.cfg that is a symbolic link is the user's choice of where the file lives (a folder of
// their own settings files): it is read and written through to its target, link by link, and
// the link stays. A loop of links, or a link to a file of another user, is written nowhere.
TEST(SettingsFile, ALinkIsWrittenThroughToItsTargetAndStays) {
    TempDir dir;
    const std::string home = dir.Path() + "/home/";
    const std::string link = home + kSettingsFileName;
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(dir.File("dotfiles"));
    // The file the link cases finally reach. It lies outside the home folder, so a save that
    // replaced the link itself would leave this file with its old prefix.
    const std::string target = dir.File("dotfiles/zorvik.cfg");
    struct Case {
        const char* label;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"relative link", [&] { std::filesystem::create_symlink("../dotfiles/zorvik.cfg", link); }},
        {"absolute link", [&] { std::filesystem::create_symlink(target, link); }},
        {"link to a link",
         [&] {
             // A relative link is resolved from the folder that holds it, not from the working
             // folder: the first link stands in the test folder and needs no "..", the second
             // stands in home and does.
             std::filesystem::create_symlink("dotfiles/zorvik.cfg", dir.File("middle"));
             std::filesystem::create_symlink("../middle", link);
         }},
        {"link to no file yet",
         [&] {
             // The target was written just before, so it is removed here to leave a dangling link;
             // saving must then create the file at the far end.
             std::filesystem::remove(target);
             std::filesystem::create_symlink(target, link);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the link of the case before and not its target, since creating a link fails when
        // the name is taken.
        std::filesystem::remove(link);
        std::filesystem::remove(dir.File("middle"));
        // The case before saved its own prefix here, so the sample is written anew.
        WriteFileText(target, JoinLines(SampleLines()));
        c.make();
        TSheetOptions options;
        TSavedWindowState window;
        // Follows the links, so it is false only for the dangling link. That case goes on with
        // default options and tests the saving alone.
        if (std::filesystem::exists(target)) {
            EXPECT_EQ(LoadSettings(home, options, window), "");
            ExpectSampleApplied(options, window);
        }
        options.prefix = "LINKED";
        ASSERT_TRUE(SaveSettings(home, options, window));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        // Reads the target by its own name and looks for the prefix as a whole line; reading
        // through the link would also succeed if the link had been replaced by a file.
        EXPECT_NE(ReadFileText(target).find("\r\nLINKED\r\n"), std::string::npos);
        TSheetOptions again;
        EXPECT_EQ(LoadSettings(home, again, window), "");
        EXPECT_EQ(again.prefix, "LINKED");
    }

    // A loop is written nowhere.
    std::filesystem::remove(link);
    // The two links name each other, which is allowed because making a link does not check its
    // target. Following them never reaches a file, so saving has to give up and not go round.
    std::filesystem::create_symlink("loop", link);
    std::filesystem::create_symlink(kSettingsFileName, home + "loop");
    EXPECT_FALSE(SaveSettings(home, TSheetOptions{}, TSavedWindowState{}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    // A file of another user is not replaced through a link (only root can make one here).
    WriteFileText(dir.File("theirs.txt"), "theirs");
    // A group of -1 leaves the group as it is. Where the owner cannot be changed the block is
    // skipped. Where it can, the process normally has the rights to write the file too, so the
    // refusal expected below comes from a check of the owner and not from file permissions.
    if (chown(dir.File("theirs.txt").c_str(), geteuid() + 1, static_cast<gid_t>(-1)) == 0) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink("../theirs.txt", link);
        EXPECT_FALSE(SaveSettings(home, TSheetOptions{}, TSavedWindowState{}));
        EXPECT_EQ(ReadFileText(dir.File("theirs.txt")), "theirs");
    }
}

// The promise tested is all or nothing: after a failed save the settings name still holds the
// complete earlier text, and no partly written file is left beside it.
TEST(SettingsFile, AFullDiskNeverCutsTheOldFile) {
    TempDir dir;
    const std::string home = dir.Path() + "/home/";
    std::filesystem::create_directories(home);
    TSheetOptions options;
    options.prefix = "SAVED";
    ASSERT_TRUE(SaveSettings(home, options, TSavedWindowState{}));
    const std::string saved = ReadFileText(home + kSettingsFileName);

    // The disk fills while the file is written: the old file stays whole.
    options.prefix = std::string(5000, 'x');
    {
        // The inner block ends the hook before the file is read back and the folder is searched,
        // so only the save runs under the simulated failure.
        test::ScopedWriteHook full(test::DiskFullAt("", 1));
        EXPECT_FALSE(SaveSettings(home, options, TSavedWindowState{}));
    }
    EXPECT_EQ(ReadFileText(home + kSettingsFileName), saved);
    EXPECT_EQ(test::TemporaryFilesIn(home), 0);
}

}  // namespace
}  // namespace zorvik

namespace zorvik {
namespace {

// Options beyond the designed lines: after the marker, only when not the default, and read back.
TEST(SettingsFile, ExtraOptionsFollowTheEndMarker) {
    TSheetOptions options;
    options.outputFolder = "/home/u/";
    options.smooth = false;  // the designed nearest rule; smooth is the default
    options.pluginsInProcess = true;
    StringList lines = SettingsLines(options, TSavedWindowState{});
    // 19 designed lines plus one for each of the two changed options. ASSERT is needed because the
    // next checks index up to 20.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[18], "Config End");
    EXPECT_EQ(lines[19], "smooth=0");
    EXPECT_EQ(lines[20], "plugins-in-process=1");
    TSheetOptions loaded;
    TSavedWindowState window;
    ApplySettingsLines(lines, loaded, window);
    EXPECT_FALSE(loaded.smooth);
    EXPECT_TRUE(loaded.pluginsInProcess);
    // An older file that turned smooth scaling on says so with "smooth=1".
    lines[19] = "smooth=1";
    // Applied to the same object, which now holds the opposite of both values, so each line must
    // be able to set its option either way. The unknown name is ignored, which lets a file with
    // options this program does not know still load.
    lines[20] = "plugins-in-process=0";
    lines.push_back("unknown-key=5");
    ApplySettingsLines(lines, loaded, window);
    EXPECT_TRUE(loaded.smooth);
    EXPECT_FALSE(loaded.pluginsInProcess);
}

// The ways pictures are shown and labels drawn are on by default: a line is written only to
// turn one off.
TEST(SettingsFile, PictureShowingOptionsAreWrittenOnlyWhenTurnedOff) {
    TSheetOptions options;
    options.outputFolder = "/home/u/";
    EXPECT_EQ(SettingsLines(options, TSavedWindowState{}).size(), 19u) << "defaults";
    options.autoOrient = false;
    options.colorManage = false;
    options.blendAlpha = false;
    options.elideLabels = false;
    const StringList lines = SettingsLines(options, TSavedWindowState{});
    // 19 + 4 lines, in a fixed order that does not depend on the order in which the options were
    // set.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[19], "autoorient=0");
    EXPECT_EQ(lines[20], "colormanage=0");
    EXPECT_EQ(lines[21], "blendalpha=0");
    EXPECT_EQ(lines[22], "elidelabels=0");
    TSheetOptions loaded;
    TSavedWindowState window;
    ApplySettingsLines(lines, loaded, window);
    EXPECT_FALSE(loaded.autoOrient);
    EXPECT_FALSE(loaded.colorManage);
    EXPECT_FALSE(loaded.blendAlpha);
    EXPECT_FALSE(loaded.elideLabels);
    TSheetOptions fresh;
    ApplySettingsLines(SettingsLines(TSheetOptions{}, TSavedWindowState{}), fresh, window);
    EXPECT_TRUE(fresh.autoOrient && fresh.colorManage && fresh.blendAlpha && fresh.elideLabels &&
                fresh.smooth)
        << "a file without the lines leaves them on";
}

// Labels and caption get bands of their own by default; "overlaylabels=1" gives the designed
// drawing over the pictures back, and a file without the line keeps the bands.
TEST(SettingsFile, OverlaidLabelsAreWrittenOnlyWhenTurnedOn) {
    TSheetOptions options;
    options.outputFolder = "/home/u/";
    options.overlayLabels = true;
    StringList lines = SettingsLines(options, TSavedWindowState{});
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[19], "overlaylabels=1");
    TSheetOptions loaded;
    TSavedWindowState window;
    ApplySettingsLines(lines, loaded, window);
    EXPECT_TRUE(loaded.overlayLabels);
    // The writer does not produce this form, since off is the default, but the reader accepts it
    // and it must turn off an option that is on.
    lines[19] = "overlaylabels=0";
    ApplySettingsLines(lines, loaded, window);
    EXPECT_FALSE(loaded.overlayLabels);
    TSheetOptions fresh;
    ApplySettingsLines(SettingsLines(TSheetOptions{}, TSavedWindowState{}), fresh, window);
    EXPECT_FALSE(fresh.overlayLabels);
}

// The main window's size follows the end marker; the designed lines stay as they are, and a
// line that is not a size leaves the window at its first size.
TEST(SettingsFile, TheWindowSizeFollowsTheEndMarker) {
    TSheetOptions options;
    options.outputFolder = "/home/u/";
    TSavedWindowState window;
    window.width = 656;
    window.height = 519;
    // Taken before the window size is set. These 19 lines hold 656 and 519 at indexes 2 and 3, a
    // different pair of fields from the one written after the marker.
    const StringList designed = SettingsLines(options, window);
    window.windowWidth = 1024;
    window.windowHeight = 700;
    const StringList lines = SettingsLines(options, window);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(StringList(lines.begin(), lines.begin() + 19), designed);
    EXPECT_EQ(lines[19], "windowsize=1024x700");
    TSheetOptions loaded;
    TSavedWindowState restored;
    ApplySettingsLines(lines, loaded, restored);
    EXPECT_EQ(restored.windowWidth, 1024);
    EXPECT_EQ(restored.windowHeight, 700);
    EXPECT_EQ(restored.width, 0) << "line 2 is still not read";

    // A size is taken as a whole or not at all: in "-5x600" the valid height is dropped with the
    // bad width. Too large a number is refused here and not clamped, unlike the caption size.
    // Blanks around either number are allowed.
    const struct {
        const char* line;
        int width, height;
    } cases[] = {
        {"windowsize=800x600", 800, 600}, {"windowsize= 900 x 700 ", 900, 700},
        {"windowsize=800", 0, 0},         {"windowsize=0x600", 0, 0},
        {"windowsize=-5x600", 0, 0},      {"windowsize=99999x600", 0, 0},
        {"windowsize=axb", 0, 0},         {"windowsize=", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StringList file = designed;
        file.push_back(c.line);
        TSavedWindowState read;
        ApplySettingsLines(file, loaded, read);
        EXPECT_EQ(read.windowWidth, c.width);
        EXPECT_EQ(read.windowHeight, c.height);
    }
}

// The caption (kept by the desktop program) follows the marker, a line for each value that is
// not the default; read back, out-of-range sizes are clamped.
TEST(SettingsFile, TheCaptionFollowsTheEndMarker) {
    TSheetOptions options;
    EXPECT_EQ(SettingsLines(options, TSavedWindowState{}).size(), 19u)
        << "no caption, default font";
    // The text has an equals sign of its own, so a line must be split at its first one only, and a
    // break, after which nothing is saved.
    options.captionText = "Trip=2024, day 1\r\nsecond line";
    options.captionFont.name = "DejaVu Sans";
    options.captionFont.height = 24;
    options.captionFont.bold = true;
    options.captionFont.italic = true;
    options.captionFont.underline = true;
    options.captionFont.strikeOut = true;
    options.captionFont.color = -2147483643;  // a system colour: the window background
    options.captionTop = false;
    const StringList lines = SettingsLines(options, TSavedWindowState{});
    const StringList expected = {"caption=Trip=2024, day 1", "captionfont=DejaVu Sans",
                                 "captionsize=24",           "captionbold=1",
                                 "captionitalic=1",          "captionunderline=1",
                                 "captionstrikeout=1",       "captioncolor=-2147483643",
                                 "captionposition=bottom"};
    // The count must hold before the range from index 19 is built, as an iterator past the end
    // would be undefined.
    ASSERT_EQ(lines.size(), 19u + expected.size());
    EXPECT_EQ(StringList(lines.begin() + 19, lines.end()), expected);
    TSheetOptions loaded;
    TSavedWindowState window;
    ApplySettingsLines(lines, loaded, window);
    // From here on the object holds what is expected back: the second line was not saved, and
    // everything else in the caption must be equal.
    options.captionText = "Trip=2024, day 1";  // cut at the line break
    EXPECT_EQ(loaded.captionText, options.captionText);
    EXPECT_EQ(loaded.captionFont, options.captionFont);
    EXPECT_FALSE(loaded.captionTop);

    struct Case {
        const char* line;
        int height;
    } sizes[] = {{"captionsize=0", 1},
                 {"captionsize=-5", 1},
                 {"captionsize=99999", 1000},
                 {"captionsize=x", 1},
                 {"captionsize=40", 40}};
    // The height is kept within 1 to 1000. Text that is no number ends at 1, as 0 does, and does
    // not keep the default height.
    for (const Case& c : sizes) {
        StringList file = SettingsLines(TSheetOptions{}, TSavedWindowState{});
        file.push_back(c.line);
        TSheetOptions read;
        ApplySettingsLines(file, read, window);
        EXPECT_EQ(read.captionFont.height, c.height) << c.line;
    }
    // An empty family keeps the default face.
    StringList file = SettingsLines(TSheetOptions{}, TSavedWindowState{});
    file.push_back("captionfont=");
    TSheetOptions read;
    ApplySettingsLines(file, read, window);
    EXPECT_EQ(read.captionFont.name, DefaultCaptionFont().name);
}

// The desktop program's thumbnail window is shown by default; a line turns it off.
TEST(SettingsFile, TheThumbnailWindowLineIsWrittenOnlyWhenItIsOff) {
    TSavedWindowState window;
    EXPECT_EQ(SettingsLines(TSheetOptions{}, window).size(), 19u);
    window.thumbnailWindow = false;
    const StringList lines = SettingsLines(TSheetOptions{}, window);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[19], "thumbnail=0");
    // The object loaded below is used twice on purpose: reading a file without the line must leave
    // its false alone. A caller that wants the defaults therefore has to pass in a fresh state.
    TSheetOptions options;
    TSavedWindowState loaded;
    ApplySettingsLines(lines, options, loaded);
    EXPECT_FALSE(loaded.thumbnailWindow);
    ApplySettingsLines(SettingsLines(TSheetOptions{}, TSavedWindowState{}), options, loaded);
    EXPECT_FALSE(loaded.thumbnailWindow) << "a file without the line keeps what was there";
    TSavedWindowState fresh;
    ApplySettingsLines(SettingsLines(TSheetOptions{}, TSavedWindowState{}), options, fresh);
    EXPECT_TRUE(fresh.thumbnailWindow);
}

// A custom sheet size and the PNG format follow the marker; the designed lines stay as they
// were, line 6 keeping the size list's entry.
TEST(SettingsFile, CustomSizeAndFormatFollowTheMarkerAndRoundTrip) {
    TSheetOptions options;
    options.outputFolder = "/home/u/";
    options.sizeIndex = 4;
    const StringList designed = SettingsLines(options, TSavedWindowState{});
    options.customWidth = 3507;
    options.customHeight = 241;
    options.sheetFormat = TSheetFormat::Png;
    const StringList lines = SettingsLines(options, TSavedWindowState{});
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(StringList(lines.begin(), lines.begin() + 19), designed);
    EXPECT_EQ(lines[6], "4");
    EXPECT_EQ(lines[19], "width=3507");
    EXPECT_EQ(lines[20], "height=241");
    EXPECT_EQ(lines[21], "format=png");
    TSheetOptions loaded;
    TSavedWindowState window;
    ApplySettingsLines(lines, loaded, window);
    // Compares every option, the size index included; the two checks after it show that the custom
    // size wins over that index while it is set.
    EXPECT_EQ(loaded, options);
    EXPECT_EQ(loaded.SheetWidth(), 3507);
    EXPECT_EQ(loaded.SheetHeight(), 241);

    // Lines that do not make a sheet size leave the size list's entry in charge.
    const std::string bad[][2] = {
        {"width=3507", "unknown=1"}, {"width=100", "height=100"},  {"width=16385", "height=300"},
        {"width=abc", "height=400"}, {"height=600", "format=gif"},
    };
    // Each row adds two lines: a width alone, a size too small, a width one over 16384, a width
    // that is no number, and a height alone with an unknown format. In all of them entry 4 gives
    // the width of 1280 and the format stays JPEG.
    for (const auto& extra : bad) {
        StringList file = designed;
        file.insert(file.end(), extra, extra + 2);
        TSheetOptions o;
        ApplySettingsLines(file, o, window);
        EXPECT_FALSE(o.HasCustomSize()) << extra[0] << " " << extra[1];
        EXPECT_EQ(o.SheetWidth(), 1280) << extra[0] << " " << extra[1];
        EXPECT_EQ(o.sheetFormat, TSheetFormat::Jpeg) << extra[0] << " " << extra[1];
    }
}

}  // namespace
}  // namespace zorvik
