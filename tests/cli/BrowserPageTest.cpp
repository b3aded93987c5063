// SPDX-License-Identifier: MIT
// The pages of a Make run in a real browser (headless Chromium): a harness page opens each sheet
// page in a frame, follows Next and Back and every area link by clicking them, and records where
// each one led, whether the file was there, and whether any script or event handler got into a
// page. File names are hostile: markup, quotes, event handlers, percent signs, '#', '?', commas.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "sheets/HtmlPage.h"
#include "support/PictureBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::RunProgram;
using test::TempDir;

// Asks the shell for each candidate in turn and takes the first that `command -v` resolves. An
// empty string means that neither was found, and the test then skips.
std::string ChromiumPath() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const test::CliResult r = RunProgram({"sh", "-c", std::string("command -v ") + name});
        if (r.status == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
    }
    return "";
}

// A JavaScript string literal that cannot end the script element it stands in.
std::string JsString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of "ü" would compare as less than 0x20
        // and be escaped as control characters. As unsigned values they are above 0x7F and pass
        // through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A raw '#' or '?' in a path would start the fragment or query of the URL, and the prefix given to
// make below holds a '#'.
std::string FileUrl(const std::string& path) { return "file://" + PercentEncode(path); }

// Undoes the escaping of text in a dumped DOM. &amp; has to come last: "&amp;lt;" stands for the
// text "&lt;", and replacing &amp; first would let the &lt; step turn it into "<".
std::string HtmlUnescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        // Each replacement is one character long, so stepping by one goes past it and never reads
        // it again: "&amp;amp;" becomes "&amp;" and stays so.
        for (size_t p = 0; (p = text.find(entity, p)) != std::string::npos; p += 1) {
            text.replace(p, std::string(entity).size(), plain);
        }
    }
    return text;
}

// Visits page 0, follows every area of it, then Next; the same on pages 1 and 2; then Back twice.
// Each step is a click inside the frame; the frame's load tells where it led.
const char* kHarnessScript = R"JS(
const f = document.getElementById('f');
const out = [];
function load(action) {
  return new Promise(resolve => { f.onload = () => resolve(); action(); });
}
function here() { return decodeURIComponent(new URL(f.contentWindow.location.href).pathname); }
function linkNamed(text) {
  return [...f.contentDocument.querySelectorAll('a')].find(a => a.textContent.trim() === text);
}
function describe() {
  const doc = f.contentDocument;
  out.push('PAGE ' + here());
  out.push('SCRIPTS ' + doc.querySelectorAll('script').length);
  let handlers = 0;
  for (const el of doc.querySelectorAll('*'))
    for (const at of el.attributes) if (at.name.toLowerCase().startsWith('on')) handlers++;
  out.push('HANDLERS ' + handlers);
}
async function run() {
  await load(() => { f.src = PAGES[0]; });
  for (let page = 0; page < PAGES.length; page++) {
    describe();
    const pageUrl = f.contentWindow.location.href;
    const count = f.contentDocument.querySelectorAll('area').length;
    for (let k = 0; k < count; k++) {
      if (f.contentWindow.location.href !== pageUrl) await load(() => { f.src = pageUrl; });
      await load(() => { f.contentDocument.querySelectorAll('area')[k].click(); });
      const img = f.contentDocument.images[0];
      out.push('AREA ' + here() + ' ' + (img && img.naturalWidth > 0 ? 'shown' : 'missing'));
    }
    await load(() => { f.src = pageUrl; });
    const next = linkNamed('Next');
    if (next) await load(() => next.click());
  }
  for (let back = 0; back < PAGES.length - 1; back++) {
    const link = linkNamed('Back');
    if (!link) { out.push('NO BACK'); break; }
    await load(() => link.click());
    out.push('BACK ' + here());
  }
  out.push('PWNED ' + (window.pwned === undefined ? 'none' : window.pwned));
}
run().catch(e => out.push('ERROR ' + e)).finally(() => {
  out.push('DONE');
  document.getElementById('out').textContent = out.join('\n');
});
)JS";

// Makes real sheets and pages, lets the harness click through them, and compares its whole report
// with one built from the known file names. A wrong target, a missing picture, an extra script or
// a different order of steps each changes the text.
TEST(BrowserPages, NextBackAndEveryAreaLeadToTheirFilesAndNoScriptRuns) {
    const std::string chromium = ChromiumPath();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
    TempDir dir;
    const std::string home = dir.File("home");
    const std::string out = dir.File("out sheets");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(dir.File("pics"));
    // The harness is the parent of the frame, so a name that gets to run sets window.pwned there,
    // and its number tells which one it was. Others go wrong when encoded or decoded once too
    // often or not at all: "%41%2F..%2Fescape.png" would turn into a path with folders in it.
    const std::vector<std::string> names{
        "<img src=x onerror=parent.pwned=1>.png",
        "a\"><svg onload=parent.pwned=2>.png",
        "' onmouseover='parent.pwned=3' x='.png",
        "%41%2F..%2Fescape.png",
        "#hash?q=1 &amp; b.png",
        "space name,comma.png",
        "ünï cødé.png",
        "back\\slash.png",
        "javascript:parent.pwned=4.png",
        "plain.png",
    };
    std::vector<std::string> pictures;
    for (const std::string& n : names) {
        pictures.push_back(dir.File("pics/" + n));
        // Real picture bytes are needed, because the harness reports "shown" only for an image
        // with a natural width above zero.
        test::WriteFileBytes(pictures.back(), test::SolidPng(8, 6, 10, 200, 30));
    }
    std::vector<std::string> args{"make",       "--home",   home,          "--out",
                                  out,          "--html",   "--grid",      "2x2",
                                  "--no-names", "--prefix", "p\"<b> #1,'x"};
    args.insert(args.end(), pictures.begin(), pictures.end());
    const test::CliResult made = test::RunCli(args);
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::string> pages;
    // The first line of the output is the folder and each later one a sheet, so reading starts
    // after the first newline.
    for (size_t p = made.out.find('\n') + 1; p < made.out.size();) {
        const size_t end = made.out.find('\n', p);
        pages.push_back(PageFileName(out + "/" + made.out.substr(p, end - p)));
        p = end + 1;
    }
    // Ten pictures at four to a sheet make 4 + 4 + 2. The expected report below indexes the pages
    // on that footing.
    ASSERT_EQ(pages.size(), 3u) << made.out;

    std::string data = "const PAGES = [";
    // The comma after the last entry adds no element to a JavaScript array.
    for (const std::string& page : pages) data += JsString(FileUrl(page)) + ",";
    data += "];";
    const std::string harness = dir.File("harness.html");
    // The frame and the pre element stand before the script, which looks up the frame as soon as
    // it is parsed.
    test::WriteFileText(harness,
                        "<!DOCTYPE html><html><body><iframe id=\"f\"></iframe>"
                        "<pre id=\"out\"></pre><script>" +
                            data + kHarnessScript + "</script></body></html>");

    // Without --allow-file-access-from-files the harness could not look into a frame that shows
    // another file. The virtual time budget lets the chain of page loads run before the DOM is
    // dumped, and `timeout` ends a hanging browser with a failing status.
    const test::CliResult browser =
        RunProgram({"timeout", "300", chromium, "--headless", "--no-sandbox", "--disable-gpu",
                    "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + dir.File("profile"), "--allow-file-access-from-files",
                    "--virtual-time-budget=60000", "--dump-dom", FileUrl(harness)});
    ASSERT_EQ(browser.status, 0) << browser.err.substr(0, 2000);
    const size_t start = browser.out.find("<pre id=\"out\">");
    ASSERT_NE(start, std::string::npos) << browser.out.substr(0, 2000);
    const size_t from = start + std::string("<pre id=\"out\">").size();
    // Inside the pre element each '<' of a name is dumped as &lt;, so the first "</pre>" is the
    // real end. Unescaping must wait until the text is cut out.
    const std::string report =
        HtmlUnescape(browser.out.substr(from, browser.out.find("</pre>", from) - from));

    std::string expected;
    for (size_t page = 0; page < pages.size(); ++page) {
        expected += "PAGE " + pages[page] + "\nSCRIPTS 0\nHANDLERS 0\n";
        // The last page covers k = 8 and 9 only, as the limit is min(10, 12).
        for (size_t k = 4 * page; k < std::min(pictures.size(), 4 * page + 4); ++k) {
            expected += "AREA " + pictures[k] + " shown\n";
        }
    }
    // The visit ends on the last page, so two clicks on Back lead to page 1 and then page 0.
    expected += "BACK " + pages[1] + "\nBACK " + pages[0] + "\nPWNED none\nDONE";
    EXPECT_EQ(report, expected);
}

}  // namespace
}  // namespace zorvik
