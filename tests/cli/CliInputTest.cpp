// SPDX-License-Identifier: MIT
// zorvik-cli make and view: every name is checked before the run and reported once, folders are
// expanded, list files give whole names, and the exit status tells what happened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "sheets/HtmlPage.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::ReadFileText;
using test::RunCli;
using test::TempDir;

// The masks of a home folder without susieplg.cnf: the built-in readers' and the shipped
// plug-ins'.
const std::string kWorldMasks =
    "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png;*.gif;*.heic;*.heif;*.hif;*.avif;*.jxl;*.dng;*.cr2;"
    "*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;*.srw;*.tif;*.tiff;*.webp";

// Creates the parent folder first, so a test may name a picture in a folder that does not exist
// yet. The level is the first colour value of a plain 30 by 20 picture.
void WritePng(const std::string& name, uint8_t level = 90) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    test::WriteFileBytes(name, test::SolidPng(30, 20, level, 10, 200));
}

// The AREA links of a page in order, percent-decoded (relative to the page's folder).
std::vector<std::string> AreaLinks(const std::string& page) {
    std::vector<std::string> links;
    const std::string text = ReadFileText(page);
    for (size_t p = 0; (p = text.find("<AREA", p)) != std::string::npos; ++p) {
        // The 6 is the length of HREF=" and moves to the first character of the link. The search
        // starts at the tag just found, so each tag gives its own link.
        const size_t start = text.find("HREF=\"", p) + 6;
        std::string link = text.substr(start, text.find('"', start) - start);
        // The page HTML-escapes the percent-encoded link; only &amp; can occur in it.
        for (size_t a; (a = link.find("&amp;")) != std::string::npos;) link.replace(a, 5, "&");
        // Percent-decoding comes after the HTML unescaping, the reverse of the order in which the
        // page applied them.
        links.push_back(PercentDecode(link));
    }
    return links;
}

// The lines of stderr.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a newline counts as a line. An empty text gives no lines, and a tail
    // without a newline is dropped.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The set-up of one test: a temporary folder with an empty home, so that no settings file or
// plug-in list steers the run, and an output folder beside whatever pictures the test writes.
struct Folder {
    // Must stay the first member: home and out are initialised from it, and members are
    // initialised in the order they are declared.
    TempDir dir;
    std::string home = dir.File("home");
    std::string out = dir.File("out");
    Folder() {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(out);
    }
    // Puts the common options before those of the test. A 4x4 grid holds 16 pictures, more than
    // any list here gives, so one page, THUMB-00000.html, shows the whole order. An empty
    // outFolder means the folder made by the constructor.
    std::vector<std::string> Make(std::vector<std::string> extra,
                                  const std::string& outFolder = "") const {
        std::vector<std::string> args{
            "make",   "--home", home,    "--out", outFolder.empty() ? out : outFolder,
            "--grid", "4x4",    "--html"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

// Each bad name fails in a way of its own: absent, of a type the masks refuse, not a regular file,
// unreadable as a picture, or a folder with nothing in it. One good picture among them shows that
// the sheet is still made.
TEST(CliInput, EveryNameThatGivesNoPictureIsReportedOnceAndKeepsItsCell) {
    Folder f;
    const std::string good = f.dir.File("pics/good.png");
    WritePng(good);
    const std::string missing = f.dir.File("pics/gone.jpg");
    const std::string text = f.dir.File("pics/notes.txt");
    test::WriteFileText(text, "not a picture\n");
    const std::string damaged = f.dir.File("pics/damaged.jpg");
    // The name fits the masks and the file is a regular one, so only the reader can refuse it. Its
    // wording is left open in the table below.
    test::WriteFileBytes(damaged, {0xFF, 0xD8, 0xFF, 0xFF, 0x00, 0x01});
    const std::string fifo = f.dir.File("pics/pipe.png");
    // A pipe with a picture's name passes the masks, so its file type has to be looked at. Opening
    // it to read would block, as nothing writes to it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string empty = f.dir.File("pics/empty");
    std::filesystem::create_directories(empty);

    struct Case {
        std::string name;
        std::string reason;  // the whole reason; empty: any (the reader's message)
        bool cell;           // keeps a cell on the sheet
    };
    const Case cases[] = {
        {missing, "No such file or directory", true},
        {text, "not a picture file the reading world reads (" + kWorldMasks + ")", true},
        {fifo, "not a regular file", true},
        {damaged, "", true},
        {empty,
         "a folder without pictures the reading world reads (give --recursive to take its "
         "sub-folders)",
         false},
    };
    std::vector<std::string> names{good};
    for (const Case& c : cases) names.push_back(c.name);
    names.push_back(missing);  // a name given twice is listed and reported once
    const test::CliResult r = RunCli(f.Make(names));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, f.out + "\nTHUMB-00000.jpg\n");
    const std::vector<std::string> lines = Lines(r.err);
    // Six bad names were given, one of them twice, so five lines are due.
    ASSERT_EQ(lines.size(), std::size(cases)) << r.err;
    for (const Case& c : cases) {
        const std::string head = "zorvik-cli: " + c.name + ": ";
        // Lines are looked up by name and not by position, so the test does not fix the order of
        // the messages.
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.starts_with(head); });
        ASSERT_NE(line, lines.end()) << c.name << "\n" << r.err;
        if (!c.reason.empty()) {
            EXPECT_EQ(*line, head + c.reason);
        }
        // Holds for the case with an open reason too: some text must follow the name.
        EXPECT_GT(line->size(), head.size());
    }
    // The layout does not shift: every file name keeps its cell, in the order given.
    std::vector<std::string> expected{"../pics/good.png"};
    // The good picture and four of the cases make five links. The empty folder has no cell, and
    // the repeated missing name adds none.
    for (const Case& c : cases) {
        if (c.cell)
            expected.push_back("../pics/" + std::filesystem::path(c.name).filename().string());
    }
    EXPECT_EQ(AreaLinks(f.out + "/THUMB-00000.html"), expected);
}

// A picture that passes every check before the run and fails only when its sheet is drawn: it
// is reported once, counts among the pictures not read, and the command exits with 3, with the
// built-in readers as with plug-ins.
TEST(CliInput, APictureThatFailsDuringTheRunIsReportedAndExitsWithThree) {
    Folder f;
    const std::string good = f.dir.File("good.png");
    WritePng(good);
    // PNG bytes under a JPEG name: a regular file the masks take, which the JPEG reader refuses.
    const std::string bad = f.dir.File("bad.jpg");
    test::WriteFileBytes(bad, test::SolidPng(4, 4, 1, 2, 3));
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // The third case names the bad picture twice, puts it first and runs four jobs, and still one
    // line is due. The last shows that view reports the failure as make does.
    const Case cases[] = {
        {"make", f.Make({good, bad})},
        {"make --json", f.Make({"--json", good, bad})},
        {"make --jobs 4", f.Make({"--jobs", "4", bad, good, bad})},
        {"view", {"view", "--home", f.home, "-o", f.dir.File("v.ppm"), bad, good}},
    };
    // Only the start of the message is fixed, since the reader may add detail after it.
    const std::string head = "zorvik-cli: " + bad + ": Not a JPEG file";
    for (const Case& c : cases) {
        std::filesystem::remove_all(f.out);
        std::filesystem::create_directories(f.out);
        const test::CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 3) << c.what << "\n" << r.err;
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << c.what << "\n" << r.err;
        EXPECT_TRUE(lines[0].starts_with(head)) << c.what << "\n" << r.err;
        if (std::string(c.what) == "make --json") {
            // The reason is cut from the line on stderr, so the JSON must carry the very same
            // text. The closing bracket right after the entry shows that it is the only one.
            const std::string reason = lines[0].substr(("zorvik-cli: " + bad + ": ").size());
            EXPECT_NE(r.out.find("\"pictures_not_read\": [\n    {\"name\": \"" + bad +
                                 "\", \"reason\": \"" + reason + "\"}\n  ]"),
                      std::string::npos)
                << r.out;
            // The status in the JSON agrees with the exit status and is the last member of the
            // object.
            EXPECT_NE(r.out.find("\"status\": 3\n}"), std::string::npos) << r.out;
        }
    }
}

// Natural order: runs of digits by value, whatever their leading zeros; names equal in value in
// byte order, so that the order is total.
TEST(CliInput, NaturalOrderComparesNumbersByValueAndTiesByBytes) {
    Folder f;
    const std::string pics = f.dir.File("pics");
    // p001, p01 and p1 are all 1, so bytes decide and '0' comes before '1'. p2.png precedes
    // p02a.png because 2 equals 2 and '.' is less than 'a', where plain byte order would put
    // p02a.png first. The last number is 2 to the power of 64: held in a 64-bit integer it would
    // wrap to 0 and sort to the front.
    const std::vector<std::string> sorted{"p001.png", "p01.png",  "p1.png",
                                          "p2.png",   "p02a.png", "p2b.png",
                                          "p010.png", "p10.png",  "p18446744073709551616.png"};
    // Written in another order than either rule gives.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) WritePng(pics + "/" + *it);
    const test::CliResult r = RunCli(f.Make({"--sort", "natural", pics}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected;
    // The output folder and pics lie side by side, so each link goes up one level first.
    for (const std::string& name : sorted) expected.push_back("../pics/" + name);
    EXPECT_EQ(AreaLinks(f.out + "/THUMB-00000.html"), expected);
}

TEST(CliInput, UnreadableFileIsReported) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Folder f;
    const std::string locked = f.dir.File("locked.png");
    WritePng(locked);
    // The file still exists, is regular and fits the masks, so the lack of permission shows only
    // when it is opened.
    chmod(locked.c_str(), 0);
    const test::CliResult r = RunCli(f.Make({locked}));
    EXPECT_EQ(r.status, 3);
    // Comparing the whole of stderr also proves that there is no second message.
    EXPECT_EQ(r.err, "zorvik-cli: " + locked + ": Permission denied\n");
}

// Exit statuses and their precedence: 2 before 1 before 3 before 0.
TEST(CliInput, ExitStatusesAndTheirPrecedence) {
    Folder f;
    const std::string good = f.dir.File("good.png");
    WritePng(good);
    const std::string missing = f.dir.File("gone.png");
    // A plain file where the output folder should be: the run cannot write its sheets.
    const std::string noFolder = f.dir.File("a-file");
    test::WriteFileText(noFolder, "not a folder");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    // Each single cause comes with its own status. The last two cases join an unread picture with
    // another cause, and the 3 gives way to 1 and to 2.
    const Case cases[] = {
        {"all written", {good}, "", 0},
        {"no folder for the sheets", {good}, noFolder, 1},
        {"usage error", {"--grid", "1x1", good}, "", 2},
        {"a picture not read", {good, missing}, "", 3},
        {"not read and no folder for the sheets", {good, missing}, noFolder, 1},
        {"not read and a usage error", {"--grid", "1x1", good, missing}, "", 2},
    };
    for (const Case& c : cases) {
        // An empty folder name in a case makes the run use the normal output folder.
        const test::CliResult r = RunCli(f.Make(c.args, c.out));
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    }
}

TEST(CliInput, FoldersExpandInTheChosenOrder) {
    Folder f;
    const std::string pics = f.dir.File("pics");
    // Modification times run against the name order.
    const std::vector<std::string> files{"p10.jpg", "p2.PNG", "p1.png", "sub/p3.png",
                                         "sub/deeper/p0.png"};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = pics + "/" + files[i];
        if (files[i].ends_with(".jpg")) {
            std::filesystem::create_directories(pics);
            test::WriteFileBytes(name, test::EncodeJpeg(test::SolidJpeg(20, 10, {1, 2, 3})));
        } else {
            WritePng(name);
        }
        // Times rise along the list: p10.jpg is ten hours old and sub/deeper/p0.png six. Order by
        // mtime is thus the order of the list, oldest first.
        std::filesystem::last_write_time(
            name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    // A file the masks refuse is passed over in silence when a folder is expanded, which the check
    // for an empty stderr below relies on. The same kind of file named outright is reported.
    test::WriteFileText(pics + "/readme.txt", "skipped without a word\n");
    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> links;
    };
    // By name p10.jpg comes before p2.PNG, since '1' is less than '2'; natural order compares 10
    // with 2 and swaps them. No flag gives the same order as --sort name. The .PNG name shows that
    // the masks ignore case.
    const Case cases[] = {
        {{}, {"p1.png", "p10.jpg", "p2.PNG"}},
        {{"--sort", "name"}, {"p1.png", "p10.jpg", "p2.PNG"}},
        {{"--sort", "natural"}, {"p1.png", "p2.PNG", "p10.jpg"}},
        {{"--sort", "mtime"}, {"p10.jpg", "p2.PNG", "p1.png"}},
        {{"--recursive"}, {"p1.png", "p10.jpg", "p2.PNG", "sub/deeper/p0.png", "sub/p3.png"}},
        {{"-r", "--sort", "mtime"},
         {"p10.jpg", "p2.PNG", "p1.png", "sub/p3.png", "sub/deeper/p0.png"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& flag : c.flags) label += flag + " ";
        // The output folder is emptied for each case, so that a page left by the case before
        // cannot pass for the result of this one.
        std::filesystem::remove_all(f.out);
        std::filesystem::create_directories(f.out);
        std::vector<std::string> args = c.flags;
        // The folder is given with a slash at its end, and the links must not show a doubled one.
        args.push_back(pics + "/");
        const test::CliResult r = RunCli(f.Make(args));
        EXPECT_EQ(r.status, 0) << label << r.err;
        EXPECT_EQ(r.err, "") << label;
        std::vector<std::string> expected;
        for (const std::string& l : c.links) expected.push_back("../pics/" + l);
        EXPECT_EQ(AreaLinks(f.out + "/THUMB-00000.html"), expected) << label;
    }
    // An unknown sort key is a usage error, although the folder itself is fine.
    const test::CliResult bad = RunCli(f.Make({"--sort", "size", pics}));
    EXPECT_EQ(bad.status, 2);
}

// Hidden entries are skipped unless asked for; --recursive follows a link to a folder, and a
// folder reached twice (a link back up, two ways into one folder) is walked once.
TEST(CliInput, FoldersSkipHiddenEntriesAndWalkLinkedFoldersOnce) {
    Folder f;
    const std::string pics = f.dir.File("pics");
    for (const char* name :
         {"pics/a.png", "pics/.b.png", "pics/.hid/c.png", "pics/sub/d.png", "elsewhere/e.png"}) {
        std::filesystem::create_directories(std::filesystem::path(f.dir.File(name)).parent_path());
        WritePng(f.dir.File(name));
    }
    // The target lies outside pics, so e.png can be reached only by following the link.
    std::filesystem::create_directory_symlink(f.dir.File("elsewhere"), pics + "/linked");
    std::filesystem::create_directory_symlink(pics, pics + "/sub/up");  // a loop
    // The name sorts after sub, so the folder has already been walked when this link is met, and
    // d.png is expected once, under sub/.
    std::filesystem::create_directory_symlink(pics + "/sub", pics + "/z-sub-again");
    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> links;
    };
    // --hidden alone takes the hidden file of the top folder but does not go down into .hid; that
    // needs -r as well. Hidden names come first because '.' sorts before the letters.
    const Case cases[] = {
        {{}, {"a.png"}},
        {{"--hidden"}, {".b.png", "a.png"}},
        {{"-r"}, {"a.png", "linked/e.png", "sub/d.png"}},
        {{"-r", "--hidden"}, {".b.png", ".hid/c.png", "a.png", "linked/e.png", "sub/d.png"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& flag : c.flags) label += flag + " ";
        std::filesystem::remove_all(f.out);
        std::filesystem::create_directories(f.out);
        std::vector<std::string> args = c.flags;
        args.push_back(pics);
        const test::CliResult r = RunCli(f.Make(args));
        EXPECT_EQ(r.status, 0) << label << r.err;
        std::vector<std::string> expected;
        for (const std::string& l : c.links) expected.push_back("../pics/" + l);
        EXPECT_EQ(AreaLinks(f.out + "/THUMB-00000.html"), expected) << label;
    }
}

TEST(CliInput, ListFilesGiveWholeNames) {
    Folder f;
    // Names a comma-text rule would cut: blanks, commas, quotes; one with a newline for --list0.
    const std::vector<std::string> names{f.dir.File("p/a b.png"), f.dir.File("p/c, d.png"),
                                         f.dir.File("p/\"e\" f.png"), f.dir.File("p/g\nh.png")};
    for (const std::string& n : names) WritePng(n);
    const std::string missing = f.dir.File("p/missing one.png");
    const auto link = [](const std::string& name) {
        return "../p/" + std::filesystem::path(name).filename().string();
    };
    // One text covers the line rules: a CR before the newline is not part of the name, an empty
    // line gives no name, and the last line counts without a newline. The name that holds a
    // newline is left out, as a list of lines cannot carry it.
    const std::string lines = names[0] + "\r\n" + names[1] + "\n\n" + missing + "\n" + names[2];
    std::string nul;
    // The NUL is added as a character; as the string literal "\0" it would add nothing. Each name
    // ends with one, the last included.
    for (const std::string& n : {names[3], names[0], missing}) nul += n + '\0';
    test::WriteFileText(f.dir.File("list.txt"), lines);
    test::WriteFileText(f.dir.File("list0"), nul);
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        // The text to feed to stdin for the two cases that read "-", null for the others. It
        // points at the strings above, which outlive the table.
        const std::string* input;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"--list FILE",
         {"--list", f.dir.File("list.txt")},
         nullptr,
         {link(names[0]), link(names[1]), link(missing), link(names[2])}},
        {"--list -",
         {"--list", "-"},
         &lines,
         {link(names[0]), link(names[1]), link(missing), link(names[2])}},
        {"--list0 FILE",
         {"--list0", f.dir.File("list0")},
         nullptr,
         {link(names[3]), link(names[0]), link(missing)}},
        {"--list0 -", {"--list0", "-"}, &nul, {link(names[3]), link(names[0]), link(missing)}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(f.out);
        std::filesystem::create_directories(f.out);
        const test::CliResult r = RunCli(f.Make(c.flags), "", {}, c.input);
        EXPECT_EQ(r.status, 3) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err, "zorvik-cli: " + missing + ": No such file or directory\n") << c.what;
        // The missing file keeps its cell in list order, as it does when named on the command
        // line.
        EXPECT_EQ(AreaLinks(f.out + "/THUMB-00000.html"), c.links) << c.what;
    }
    // A list that cannot be read, or is a folder, is a usage error.
    for (const std::string& list : {f.dir.File("none.txt"), f.dir.Path()}) {
        const test::CliResult r = RunCli(f.Make({"--list", list}));
        EXPECT_EQ(r.status, 2) << list;
        EXPECT_NE(r.err.find(list), std::string::npos) << r.err;
    }
    // An empty device is an empty list.
    const test::CliResult empty = RunCli(f.Make({"--list", "/dev/null"}));
    // Nothing to draw counts as a usage error and not as a successful run without sheets.
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "zorvik-cli make: no pictures to make sheets of\n");
}

// A list from a pipe: process substitution (/dev/fd/N) and a named pipe with a writer.
TEST(CliInput, ListsAreReadFromPipes) {
    // A pipe has no size to ask for and cannot be rewound, so a list has to be read straight
    // through to its end.
    Folder f;
    const std::vector<std::string> names{f.dir.File("p/a b.png"), f.dir.File("p/c.png")};
    for (const std::string& n : names) WritePng(n);
    const std::vector<std::string> links{"../p/a b.png", "../p/c.png"};
    const std::vector<std::string> make = f.Make({});
    // bash -c takes the first argument after the command text as $0, here the program. The picture
    // names follow as $1 and $2 and the pipe as $3, so the blank in "a b.png" needs no quoting in
    // the text.
    std::string command = "\"$0\"";
    // Single quotes keep each argument whole, which holds only while none of them contains a
    // single quote.
    for (const std::string& a : make) command += " '" + a + "'";
    // In the FIFO case the program starts in the background, because opening either end of a pipe
    // waits for the other. `wait $!` then hands on the program's exit status in place of printf's.
    for (const auto& [what, tail] : std::vector<std::pair<std::string, std::string>>{
             {"--list <(...)", " --list <(printf '%s\\n' \"$1\" \"$2\")"},
             {"--list0 <(...)", " --list0 <(printf '%s\\0' \"$1\" \"$2\")"},
             {"--list FIFO", " --list \"$3\" & printf '%s\\n' \"$1\" \"$2\" > \"$3\"; wait $!"}}) {
        std::filesystem::remove_all(f.out);
        std::filesystem::create_directories(f.out);
        const std::string fifo = f.dir.File("fifo");
        // The pipe of the round before has to go first, since mkfifo fails on a name that exists.
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Process substitution is a bash feature, so plain sh would not do.
        const test::CliResult r = test::RunProgram(
            {"/bin/bash", "-c", command + tail, ZORVIK_CLI_PATH, names[0], names[1], fifo});
        EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
        EXPECT_EQ(AreaLinks(f.out + "/THUMB-00000.html"), links) << what;
    }
}

TEST(CliInput, ViewReportsTheSameWayAndExitsWithThree) {
    Folder f;
    const std::string good = f.dir.File("good.png");
    WritePng(good);
    const std::string missing = f.dir.File("gone.png");
    const test::CliResult r =
        RunCli({"view", "--home", f.home, "-o", f.dir.File("v.ppm"), good, missing});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zorvik-cli: " + missing + ": No such file or directory\n");
    // One readable picture is enough for the output to be written, even though the status is 3.
    EXPECT_TRUE(std::filesystem::exists(f.dir.File("v.ppm")));
}

}  // namespace
}  // namespace zorvik
