// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "FakePictures.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "sheets/HtmlPage.h"
#include "sheets/SheetMaker.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::FakePictures;
using test::ReadFileText;
using test::TempDir;

// Each row gives one name in two encodings. HTML text changes only quotes, angle brackets and '&',
// and leaves UTF-8 bytes raw. A link percent-encodes all of those and also spaces, '#', ',' and
// '%', and takes UTF-8 byte by byte, but keeps '/', '.', '~', '_' and '-', so relative paths still
// work.
TEST(HtmlEscaping, Table) {
    struct Case {
        std::string in, escaped, link;
    };
    const Case cases[] = {
        {"a.jpg", "a.jpg", "a.jpg"},
        {"../pics/my pic.jpg", "../pics/my pic.jpg", "../pics/my%20pic.jpg"},
        {"a\"><script>.jpg", "a&quot;&gt;&lt;script&gt;.jpg", "a%22%3E%3Cscript%3E.jpg"},
        {"x&y#1's,2.jpg", "x&amp;y#1&#39;s,2.jpg", "x%26y%231%27s%2C2.jpg"},
        {"g\xC3\xA4rten~_-.jpg", "g\xC3\xA4rten~_-.jpg", "g%C3%A4rten~_-.jpg"},
        {"100%.jpg", "100%.jpg", "100%25.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscape(c.in), c.escaped) << c.in;
        EXPECT_EQ(HtmlLink(c.in), c.link) << c.in;
        EXPECT_EQ(PercentDecode(PercentEncode(c.in)), c.in) << c.in;
    }
    // None of the three '%' here starts a valid escape: "%-%" and "%zz" hold no hex digits, and
    // "%4" ends after one digit.
    EXPECT_EQ(PercentDecode("50%-%zz%4"), "50%-%zz%4");  // stray '%' kept
    // The folder has a dot of its own, so a cut at the first dot in the path would give the wrong
    // name.
    EXPECT_EQ(PageFileName("/my.files/THUMB-00000.jpg"), "/my.files/THUMB-00000.html");
}

// A page links back only to a page beside it: a link that leads into another folder (a '/' in
// it, also percent-encoded) or is no page name is refused, so the walk that adds the Next links
// never writes outside the output folder.
TEST(HtmlBackLink, TakesABareNameInTheSameFolderOnly) {
    StringList page;
    // The target goes in as a full path and must come back as the bare file name, with its space,
    // quotes and '#' restored.
    AddHtmlBack(page, "/out/my \"prev\" page#1.html");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(BackLinkTarget(page[0]), "my \"prev\" page#1.html");

    // Puts href into the line just as it stands, so the odd forms below reach BackLinkTarget
    // unchanged.
    const auto line = [](const std::string& href) {
        return "<!-- Back  --><H3><CENTER><A HREF= \"" + href + "\" >Back</A></CENTER></H3>";
    };
    EXPECT_EQ(BackLinkTarget(line("THUMB-00003.html")), "THUMB-00003.html");
    // "a%2Fb.html" and "%2E%2E%2Fup.html" show no slash until they are decoded to "a/b.html" and
    // "../up.html", so the check has to look at the decoded name.
    for (const std::string bad : {"../up.html", "sub/p.html", "/etc/passwd", "a%2Fb.html",
                                  "%2E%2E%2Fup.html", "..", ".", ""}) {
        EXPECT_THROW(BackLinkTarget(line(bad)), EFileError) << bad;
    }
    // A line without any link is an error too, not an empty name.
    EXPECT_THROW(BackLinkTarget("<H3><CENTER>Back</CENTER></H3>"), EFileError);
}

// A Make run with pages over pictures named in dir/pics, into dir/out.
struct PageRun {
    TempDir dir;
    // Initialised from dir, so dir must stay declared above it.
    std::string out = dir.File("out");
    FakePictures pictures;
    StringList names;
    TSheetOptions options;

    // The two folders lie side by side, which is why the expected picture links start with
    // "../pics/".
    PageRun() {
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(dir.File("pics"));
        options.outputFolder = out;
        options.makeHtml = true;
        options.showFileName = false;
    }
    // The full path serves both as the entry in names and as the key of the fake loader, so the
    // two must stay the same string. The file on disk is empty; the 40 x 30 pixels come from the
    // loader.
    void AddPictures(const StringList& bare) {
        for (const std::string& b : bare) {
            const std::string name = dir.File("pics/" + b);
            test::WriteFileText(name, "");  // links must lead to existing files
            pictures.AddSolid(name, 40, 30, clRed);
            names.push_back(name);
        }
    }
    // Builds a new maker from the options and names as they are now, so a test sets its options
    // first. A second call works in the same output folder and meets the files of the first.
    TMakeResult Run() {
        TSheetMaker maker(options, names, pictures.Loader());
        return maker.Make();
    }
    std::string Page(const std::string& bare) { return ReadFileText(out + "/" + bare); }
};

// The expected pages are put together from these pieces with a plain +, so each piece has to bring
// the line end of its last line with it.
std::string Lines(std::initializer_list<std::string> lines) { return JoinLines(StringList(lines)); }

const char kHead0[] =
    "<HTML>\r\n<HEAD>\r\n  <META NAME=\"GENERATOR\" CONTENT=\"Zorvik Ver.1.1\">\r\n"
    "  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=UTF-8\">\r\n";

// Inserts the sheet name without escaping it, so it suits only names that HTML leaves alone. The
// MAP opened here is closed by Image, and the Area lines go between the two.
std::string Head(const std::string& sheet) {
    return kHead0 +
           Lines({"  <TITLE>" + sheet + "</TITLE>", "</HEAD>", "<BODY>",
                  "<H1><CENTER>" + sheet + "</CENTER></H1>", "<P><CENTER><MAP NAME=\"thumbs\">"});
}
std::string Image(const std::string& sheet, int w, int h) {
    return Lines(
        {"</MAP><IMG SRC=\"" + sheet + "\" WIDTH=\"" + std::to_string(w) + "\" HEIGHT=\"" +
             std::to_string(h) + "\" ALIGN=\"BOTTOM\"",
         "NATURALSIZEFLAG=\"3\" USEMAP=\"#thumbs\" ISMAP ALT=\"Click Picture!\"></CENTER></P>"});
}
std::string Next(const std::string& page) {
    return Lines({"<H3><CENTER><A HREF= \"" + page + "\" >Next</A></CENTER></H3>"});
}
std::string Back(const std::string& page) {
    return Lines({"<!-- Back  --><H3><CENTER><A HREF= \"" + page + "\" >Back</A></CENTER></H3>"});
}
const std::string kNoBack = Lines({"<!-- Back not Exists  -->"});
const std::string kEnd = Lines({"</BODY>", "</HTML>"});
// The coordinates are left, top, right and bottom, with the last pixel of the cell included: an 80
// pixel wide cell at 0 ends at 79 and the next one starts at 80.
std::string Area(const std::string& coords, const std::string& link) {
    return Lines({"    <AREA SHAPE=\"rect\" COORDS=\"" + coords + "\" HREF=\"" + link + "\">"});
}

// A single sheet has no neighbours. The missing Back link leaves a marker comment in the page,
// while a missing Next link leaves nothing.
TEST(HtmlPages, OneSheetRunByteForByte) {
    PageRun run;
    run.AddPictures({"a.jpg", "b.jpg"});
    const TMakeResult result = run.Run();
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(result.doneLines, StringList{"THUMB-00000.jpg"});
    EXPECT_EQ(run.Page("THUMB-00000.html"),
              Head("THUMB-00000.jpg") + Area("0,0,79,79", "../pics/a.jpg") +
                  Area("80,0,159,79", "../pics/b.jpg") + Image("THUMB-00000.jpg", 640, 480) +
                  kNoBack + kEnd);
}

TEST(HtmlPages, ThreeSheetChainByteForByte) {
    PageRun run;
    run.options.divX = 2;
    run.options.divY = 2;
    run.options.sizeIndex = 1;  // 800 x 600: cells 400 x 300
    // With 2 x 2 cells a sheet holds four pictures, so nine make sheets of 4, 4 and 1.
    run.AddPictures(
        {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg"});
    const TMakeResult result = run.Run();
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(result.doneLines,
              (StringList{"THUMB-00000.jpg", "THUMB-00001.jpg", "THUMB-00002.jpg"}));
    // Expects the cells to fill row by row. areas(9, 1) gives just the top left cell with 9.jpg,
    // so the three empty cells of the last sheet must have no area.
    auto areas = [](int first, int count) {
        const char* coords[] = {"0,0,399,299", "400,0,799,299", "0,300,399,599", "400,300,799,599"};
        std::string s;
        for (int i = 0; i < count; ++i) {
            s += Area(coords[i], "../pics/" + std::to_string(first + i) + ".jpg");
        }
        return s;
    };
    EXPECT_EQ(run.Page("THUMB-00000.html"), Head("THUMB-00000.jpg") + areas(1, 4) +
                                                Image("THUMB-00000.jpg", 800, 600) +
                                                Next("THUMB-00001.html") + kNoBack + kEnd);
    // The middle page is the one with both links, and Next stands before Back.
    EXPECT_EQ(run.Page("THUMB-00001.html"),
              Head("THUMB-00001.jpg") + areas(5, 4) + Image("THUMB-00001.jpg", 800, 600) +
                  Next("THUMB-00002.html") + Back("THUMB-00000.html") + kEnd);
    EXPECT_EQ(run.Page("THUMB-00002.html"), Head("THUMB-00002.jpg") + areas(9, 1) +
                                                Image("THUMB-00002.jpg", 800, 600) +
                                                Back("THUMB-00001.html") + kEnd);
}

TEST(HtmlPages, RunContinuingASeriesStartsAFreshChain) {
    PageRun run;
    run.options.divX = 2;
    run.options.divY = 2;
    // Five pictures at four to a sheet make two sheets for each run.
    run.AddPictures({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    ASSERT_TRUE(run.Run().completed);  // THUMB-00000 and 00001
    const std::string oldFirst = run.Page("THUMB-00000.html");
    const std::string oldLast = run.Page("THUMB-00001.html");

    // The numbers 00000 and 00001 are taken, so this run goes on with 00002, yet its first page
    // must not link back to 00001.
    const TMakeResult second = run.Run();  // THUMB-00002 and 00003
    ASSERT_TRUE(second.completed) << second.error;
    EXPECT_EQ(second.doneLines, (StringList{"THUMB-00002.jpg", "THUMB-00003.jpg"}));
    const std::string first = run.Page("THUMB-00002.html");
    EXPECT_NE(first.find(kNoBack), std::string::npos);
    EXPECT_NE(first.find(Next("THUMB-00003.html")), std::string::npos);
    EXPECT_NE(run.Page("THUMB-00003.html").find(Back("THUMB-00002.html")), std::string::npos);
    // The pages of the earlier run are not touched.
    EXPECT_EQ(run.Page("THUMB-00000.html"), oldFirst);
    EXPECT_EQ(run.Page("THUMB-00001.html"), oldLast);
}

TEST(HtmlPages, HtmlOffWritesNoPage) {
    PageRun run;
    run.options.makeHtml = false;
    run.AddPictures({"a.jpg"});
    ASSERT_TRUE(run.Run().completed);
    EXPECT_TRUE(FileExists(run.out + "/THUMB-00000.jpg"));
    EXPECT_FALSE(FileExists(run.out + "/THUMB-00000.html"));
}

// Every HREF of a page, unescaped: what a browser would follow.
std::vector<std::string> Hrefs(const std::string& page) {
    std::vector<std::string> hrefs;
    // The optional space is needed because the areas write HREF=" and the Next and Back lines
    // HREF= ". The match can stop at the first quote, since a quote inside a link is written as an
    // entity or percent-encoded.
    const std::regex href("HREF= ?\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href);
         it != std::sregex_iterator(); ++it) {
        std::string value = (*it)[1];
        // The entry for '&' comes last: "&amp;lt;" then ends as "&lt;", whereas decoding '&' first
        // would turn it into "<".
        for (auto [ref, c] : {std::pair{"&quot;", "\""},
                              {"&lt;", "<"},
                              {"&gt;", ">"},
                              {"&#39;", "'"},
                              {"&amp;", "&"}}) {
            // Searches from the start again after each replacement; the loop ends because every
            // replacement makes the value shorter.
            for (size_t p; (p = value.find(ref)) != std::string::npos;)
                value.replace(p, strlen(ref), c);
        }
        hrefs.push_back(PercentDecode(value));
    }
    return hrefs;
}

TEST(HtmlPages, AwkwardNamesGiveWorkingEscapedLinks) {
    PageRun run;
    const StringList bare{"my pic.jpg",
                          "q\"uote.jpg",
                          "a&b.jpg",
                          "no#1.jpg",
                          "g\xC3\xA4rten \xE5\xBA\xAD.jpg",
                          "a\"><img src=x onerror=alert(1)>.jpg"};
    run.AddPictures(bare);
    ASSERT_TRUE(run.Run().completed);
    const std::string page = run.Page("THUMB-00000.html");
    // The page's own tag is written "<IMG" in capitals, so a lower-case match could come only from
    // the last picture name.
    EXPECT_EQ(page.find("<img"), std::string::npos);
    const std::vector<std::string> hrefs = Hrefs(page);
    // The six pictures fit on one sheet, so the page has no Next or Back link to add to the count.
    ASSERT_EQ(hrefs.size(), bare.size());
    for (size_t i = 0; i < bare.size(); ++i) {
        EXPECT_EQ(hrefs[i], "../pics/" + bare[i]);
        // The link is relative to the page, so it is followed from the output folder to the file
        // that AddPictures wrote.
        EXPECT_TRUE(FileExists(run.out + "/" + hrefs[i])) << hrefs[i];
    }
}

TEST(HtmlPages, PrefixWithSpacesCommasQuotesAndHashStillChains) {
    PageRun run;
    run.options.divX = 2;
    run.options.divY = 2;
    // The prefix becomes part of the sheet and page names, so the links between pages must survive
    // being written and read back with these characters in them.
    run.options.prefix = "my \"best\", #1 & <pics>";
    run.AddPictures(
        {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg"});
    const TMakeResult result = run.Run();
    ASSERT_TRUE(result.completed) << result.error;
    const std::string p0 = run.options.prefix + "-00000.html";
    const std::string p1 = run.options.prefix + "-00001.html";
    const std::string p2 = run.options.prefix + "-00002.html";
    // The Next and Back links, in page order.
    auto links = [&](const std::string& page) {
        std::vector<std::string> pages;
        for (const std::string& h : Hrefs(run.Page(page))) {
            // Picture links end in ".jpg" and drop out here.
            if (h.ends_with(".html")) pages.push_back(h);
        }
        return pages;
    };
    EXPECT_EQ(links(p0), std::vector<std::string>{p1});
    // Next comes first and Back second, as in the page itself.
    EXPECT_EQ(links(p1), (std::vector<std::string>{p2, p0}));
    EXPECT_EQ(links(p2), std::vector<std::string>{p1});
    EXPECT_NE(
        run.Page(p0).find("<TITLE>my &quot;best&quot;, #1 &amp; &lt;pics&gt;-00000.jpg</TITLE>"),
        std::string::npos);
}

}  // namespace
}  // namespace zorvik
