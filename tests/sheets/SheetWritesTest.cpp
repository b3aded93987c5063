// SPDX-License-Identifier: MIT
// What a Make run writes when the output folder is hostile or faulty: links at output names,
// a full disk, failed sheets, a second run into the same folder, long prefixes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "FakePictures.h"
#include "platform/Paths.h"
#include "sheets/HtmlPage.h"
#include "sheets/SheetMaker.h"
#include "sheets/Utiils.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::FakePictures;
using test::ReadFileText;
using test::TempDir;
using test::TemporaryFilesIn;

// A Make run with pages, DivX = DivY = 2, into folder, of sheets x 4 pictures that differ from
// sheet to sheet (so every sheet has its own bytes).
struct MakeRun {
    FakePictures pictures;
    StringList names;
    TSheetOptions options;
    MakeRun(const std::string& folder, int sheets) {
        options.outputFolder = folder;
        options.makeHtml = true;
        options.showFileName = false;
        options.divX = 2;
        options.divY = 2;
        for (int i = 0; i < sheets * 4; ++i) {
            names.push_back("/pics/" + std::to_string(i) + ".jpg");
            pictures.AddSolid(names.back(), 40, 30, RGBColor(i * 10 % 256, 0, 255 - i * 10 % 256));
        }
    }
    TMakeResult Make() const {
        TSheetMaker maker(options, names, pictures.Loader());
        return maker.Make();
    }
};

bool CompleteJpeg(const std::string& file) {
    const std::vector<uint8_t> b = test::ReadFileBytes(file);
    return b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8 && b[b.size() - 2] == 0xFF &&
           b.back() == 0xD9;
}
bool CompletePage(const std::string& file) {
    const std::string text = ReadFileText(file);
    return text.starts_with("<HTML>\r\n") && text.ends_with("</BODY>\r\n</HTML>\r\n");
}

// The bare name a page's Back (or Next) link names; "" when it has none.
std::string Link(const std::string& page, const std::string& label) {
    std::smatch m;
    const std::regex re("HREF= \"([^\"]*)\" >" + label + "<");
    return std::regex_search(page, m, re) ? m[1].str() : "";
}

TEST(SheetWrites, LinksAtOutputNamesAreNeverFollowed) {
    TempDir dir;
    const std::string out = dir.File("outs");
    fs::create_directory(out);
    test::WriteFileText(dir.File("victim.txt"), "victim");
    // A page name and a sheet name taken by links out of the folder.
    fs::create_symlink("../victim.txt", out + "/THUMB-00000.html");
    fs::create_symlink("../victim.txt", out + "/THUMB-00001.jpg");
    MakeRun run(out, 2);
    const TMakeResult r = run.Make();
    ASSERT_TRUE(r.completed) << r.error;
    // With pages a number is free only when its sheet and page names both are: both numbers
    // held by a link are passed over, and the links stay as they were.
    EXPECT_EQ(r.doneLines, (StringList{"THUMB-00002.jpg", "THUMB-00003.jpg"}));
    EXPECT_EQ(ReadFileText(dir.File("victim.txt")), "victim");
    EXPECT_TRUE(fs::is_symlink(out + "/THUMB-00000.html"));
    EXPECT_FALSE(fs::exists(out + "/THUMB-00000.jpg"));
    EXPECT_TRUE(fs::is_symlink(out + "/THUMB-00001.jpg"));
    EXPECT_FALSE(fs::exists(out + "/THUMB-00001.html"));
    EXPECT_TRUE(CompletePage(out + "/THUMB-00002.html"));
    EXPECT_EQ(Link(ReadFileText(out + "/THUMB-00002.html"), "Next"), "THUMB-00003.html");
}

TEST(SheetWrites, AFullDiskNeverLeavesAnEmptyOrCutPage) {
    struct Case {
        const char* what;
        int failingPageWrite;  // counted from 1: page 0, page 1, then LinkNextPages' page 0
        StringList doneLines;
        StringList completePages;
        bool page0HasNext;
    };
    const Case cases[] = {
        {"first page", 1, {"THUMB-00000.jpg"}, {}, false},
        {"second page", 2, {"THUMB-00000.jpg", "THUMB-00001.jpg"}, {"THUMB-00000.html"}, false},
        {"rewrite of the first page",
         3,
         {"THUMB-00000.jpg", "THUMB-00001.jpg"},
         {"THUMB-00000.html", "THUMB-00001.html"},
         false},
        {"no fault",
         4,
         {"THUMB-00000.jpg", "THUMB-00001.jpg"},
         {"THUMB-00000.html", "THUMB-00001.html"},
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::ScopedWriteHook disk(test::DiskFullAt("<HTML>", c.failingPageWrite));
        const TMakeResult r = MakeRun(dir.Path(), 2).Make();
        const bool faulty = c.failingPageWrite < 4;
        EXPECT_EQ(r.completed, !faulty) << c.what;
        EXPECT_EQ(r.doneLines, c.doneLines) << c.what;
        StringList pages;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".html")) {
                pages.push_back(name);
                EXPECT_TRUE(CompletePage(entry.path().string())) << c.what << ": " << name;
            }
        }
        std::sort(pages.begin(), pages.end());
        EXPECT_EQ(pages, c.completePages) << c.what;
        if (!pages.empty()) {
            EXPECT_EQ(Link(ReadFileText(dir.File("THUMB-00000.html")), "Next").empty(),
                      !c.page0HasNext)
                << c.what;
        }
        EXPECT_EQ(TemporaryFilesIn(dir.Path()), 0) << c.what;
    }
}

// Runs body in a child process inside its own mount namespace, with a tmpfs of sizeKiB mounted
// on folder. The child's exit status: 0 passed, 77 mounting not permitted, else the failed check.
int InSmallTmpfs(const std::string& folder, int sizeKiB, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        const std::string data = "size=" + std::to_string(sizeKiB) + "k";
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, data.c_str()) != 0) _exit(77);
        int status = 99;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 98;
    return WEXITSTATUS(status);
}

// Fills folder with one file until the disk is full, then gives back leaveKiB.
void FillDiskLeaving(const std::string& folder, int leaveKiB) {
    const std::string filler = folder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    ::close(fd);
    ::truncate(filler.c_str(), std::max<off_t>(0, size - leaveKiB * 1024));
}

TEST(SheetWrites, ARunIntoAFillingTmpfsLeavesOnlyWholeFiles) {
    TempDir dir;
    const std::string out = dir.File("small");
    fs::create_directory(out);
    const int status = InSmallTmpfs(out, 256, [&] {
        // A disk full from the start, and one that fills after a few sheets and pages.
        for (int leaveKiB : {0, 40}) {
            for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
            FillDiskLeaving(out, leaveKiB);
            const TMakeResult r = MakeRun(out, 40).Make();
            // The disk filled: the run stopped at a page or listed failed sheets.
            if (r.completed && r.failedSheets == 0) return 1;
            for (const std::string& line : r.doneLines) {
                if (!line.ends_with("... failed") && !CompleteJpeg(out + "/" + line)) return 2;
            }
            for (const auto& entry : fs::directory_iterator(out)) {
                const std::string path = entry.path().string();
                if (path.ends_with(".jpg") && !CompleteJpeg(path)) return 3;
                if (path.ends_with(".html") && !CompletePage(path)) return 4;
            }
            if (TemporaryFilesIn(out) != 0) return 5;
        }
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(status, 0);
}

// The first sheet whose JPEG cannot be written (the disk has no room for it; the small pages
// still fit) ends the run as a stop does: the sheet keeps its "... failed" line but gets no page,
// nothing after it is written, and the pages of the sheets before it form one chain whose last
// page has no Next link.
TEST(SheetWrites, TheFirstSheetThatCannotBeWrittenEndsTheRunAndThePages) {
    for (const int failing : {1, 3, 6}) {  // of six sheets, counted from 1
        SCOPED_TRACE("sheet " + std::to_string(failing) + " fails");
        TempDir dir;
        auto jpegs = std::make_shared<std::atomic<int>>(0);
        test::ScopedWriteHook disk(
            [jpegs, failing](int fd, const void* data, size_t size) -> ssize_t {
                const auto* bytes = static_cast<const uint8_t*>(data);
                if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && ++*jpegs == failing) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::write(fd, data, size);
            });
        MakeRun run(dir.Path(), 6);
        const TMakeResult r = run.Make();
        const int written = failing - 1;
        const auto stem = [](int k) { return "THUMB-0000" + std::to_string(k); };
        EXPECT_FALSE(r.completed);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.error, "Write failed: " + dir.Path() + ": " + std::strerror(ENOSPC));
        StringList lines;
        std::set<std::string> expectedFiles;
        for (int k = 0; k < written; ++k) {
            lines.push_back(stem(k) + ".jpg");
            expectedFiles.insert({stem(k) + ".jpg", stem(k) + ".html"});
        }
        lines.push_back(stem(written) + ".jpg... failed");
        EXPECT_EQ(r.doneLines, lines);
        ASSERT_EQ(r.sheets.size(), lines.size());
        EXPECT_EQ(r.sheets.back().pageName, "");
        EXPECT_EQ(r.sheets.back().reason, std::strerror(ENOSPC));
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            files.insert(entry.path().filename().string());
        EXPECT_EQ(files, expectedFiles);
        // The written pages in one chain, each naming its own sheet and its own pictures.
        for (int k = 0; k < written; ++k) {
            const std::string page = ReadFileText(dir.File(stem(k) + ".html"));
            EXPECT_NE(page.find("<IMG SRC=\"" + stem(k) + ".jpg\""), std::string::npos) << k;
            EXPECT_EQ(Link(page, "Back"), k == 0 ? "" : stem(k - 1) + ".html") << k;
            EXPECT_EQ(Link(page, "Next"), k + 1 == written ? "" : stem(k + 1) + ".html") << k;
            for (size_t n = 4 * static_cast<size_t>(k); n < 4 * static_cast<size_t>(k) + 4; ++n)
                EXPECT_NE(page.find(RelativePath(dir.Path(), run.names[n])), std::string::npos);
        }
    }
}

TEST(SheetWrites, TwoRunsIntoOneFolderKeepEverySheet) {
    TempDir dir;
    // A slow disk, so that the two runs look for a free name while the other is writing.
    test::ScopedWriteHook slow([](int fd, const void* data, size_t size) -> ssize_t {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return ::write(fd, data, size);
    });
    const MakeRun first(dir.Path(), 10);
    MakeRun second(dir.Path(), 10);
    second.options.backgroundColor = RGBColor(255, 255, 0);
    TMakeResult a, b;
    std::thread other([&] { b = second.Make(); });
    a = first.Make();
    other.join();
    ASSERT_TRUE(a.completed) << a.error;
    ASSERT_TRUE(b.completed) << b.error;
    std::set<std::string> sheets;
    for (const TMakeResult* r : {&a, &b}) {
        for (const std::string& line : r->doneLines) {
            EXPECT_TRUE(sheets.insert(line).second) << line << " reported twice";
            EXPECT_TRUE(CompleteJpeg(dir.File(line))) << line;
            // Each page follows its own sheet.
            const std::string page = ReadFileText(PageFileName(dir.File(line)));
            EXPECT_NE(page.find("<IMG SRC=\"" + line + "\""), std::string::npos) << line;
        }
    }
    EXPECT_EQ(sheets.size(), 20u);
    int onDisk = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        onDisk += entry.path().extension() == ".jpg";
    }
    EXPECT_EQ(onDisk, 20);
    // Each run's pages chain through its own sheets only.
    for (const TMakeResult* r : {&a, &b}) {
        for (size_t k = 1; k < r->doneLines.size(); ++k) {
            const std::string page = ReadFileText(PageFileName(dir.File(r->doneLines[k])));
            EXPECT_EQ(Link(page, "Back"), ExtractFileName(PageFileName(r->doneLines[k - 1])));
        }
    }
    EXPECT_EQ(TemporaryFilesIn(dir.Path()), 0);
}

TEST(SheetWrites, LongPrefixesStillWriteSheetAndPage) {
    // Sheet names of 242 to 254 bytes, pages up to 255: the file system's limit.
    for (size_t length : {232u, 240u, 244u}) {
        TempDir dir;
        MakeRun run(dir.Path(), 1);
        run.options.prefix = std::string(length, 'p');
        const TMakeResult r = run.Make();
        ASSERT_TRUE(r.completed) << length << ": " << r.error;
        EXPECT_EQ(r.doneLines, StringList{run.options.prefix + "-00000.jpg"}) << length;
        EXPECT_TRUE(CompletePage(dir.File(run.options.prefix + "-00000.html"))) << length;
    }
}

TEST(SheetWrites, APrefixWithANulEndsTheRunAtOnce) {
    TempDir dir;
    MakeRun run(dir.Path(), 2);
    run.options.prefix = std::string("ab\0cd", 5);
    const TMakeResult r = run.Make();
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.doneLines.empty());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
}  // namespace zorvik
