// SPDX-License-Identifier: MIT
#include "sheets/HtmlPage.h"

#include <set>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace zorvik {

namespace {

// Builds a sheet's page line by line in the caller's StringList, then links the pages of a run by
// walking their Back lines. The page functions need the order head, map start, areas, image, Back
// line, end, since tags opened by one are closed by a later one. Exactly the two end lines must
// follow the Back line, because LinkNextPages looks for it in a reloaded page as the third line
// from the end. The marker below stands only in a real Back link: names are escaped, so none can
// contain it.
const char kBackMarker[] = "<!-- Back  -->";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes HtmlEscape (only the references it writes).
std::string HtmlUnescape(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kRefs[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    // One pass from left to right, so a replacement is not read again: "&amp;lt;" gives "&lt;",
    // not "<".
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [ref, c] : kRefs) {
                if (text.substr(i, ref.size()) == ref) {
                    out += c;
                    i += ref.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// Carries no kBackMarker, because LinkNextPages searches the whole page for it to tell whether an
// earlier page exists.
std::string NextLine(const std::string& nextPage) {
    return "<H3><CENTER><A HREF= \"" + HtmlLink(ExtractFileName(nextPage)) +
           "\" >Next</A></CENTER></H3>";
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, so that bytes above 127 give valid indexes into kHex: 0xC3 splits into 12 and
        // 3, hence "%C3".
        const auto b = static_cast<unsigned char>(c);
        const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                          (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~' ||
                          b == '/';
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end stays as it is. "%41" gives 4 *
        // 16 + 1 = 65, the letter A. Decoded text is not scanned again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string HtmlLink(std::string_view link) { return HtmlEscape(PercentEncode(link)); }

// Sheets that differ only in extension share one page name, so a free sheet name does not imply a
// free page name.
std::string PageFileName(const std::string& sheetFileName) {
    const std::string ext = ExtractFileExt(sheetFileName);
    return sheetFileName.substr(0, sheetFileName.size() - ext.size()) + ".html";
}

void WriteHtmlHead(StringList& html, const std::string& sheetFileName) {
    const std::string name = HtmlEscape(ExtractFileName(sheetFileName));
    html.clear();
    html.push_back("<HTML>");
    html.push_back("<HEAD>");
    html.push_back("  <META NAME=\"GENERATOR\" CONTENT=\"Zorvik Ver.1.1\">");
    html.push_back("  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=UTF-8\">");
    html.push_back("  <TITLE>" + name + "</TITLE>");
    html.push_back("</HEAD>");
    html.push_back("<BODY>");
    html.push_back("<H1><CENTER>" + name + "</CENTER></H1>");
}

void AddHtmlMapStart(StringList& html) { html.push_back("<P><CENTER><MAP NAME=\"thumbs\">"); }

void AddHtmlArea(StringList& html, const Rect& cell, const std::string& link) {
    html.push_back("    <AREA SHAPE=\"rect\" COORDS=\"" + std::to_string(cell.left) + "," +
                   std::to_string(cell.top) + "," + std::to_string(cell.right) + "," +
                   std::to_string(cell.bottom) + "\" HREF=\"" + HtmlLink(link) + "\">");
}

void AddHtmlImage(StringList& html, const std::string& sheetFileName, int width, int height) {
    // Ends the map opened by AddHtmlMapStart. The IMG tag runs on into the next pushed line, so
    // nothing may go between the two.
    html.push_back("</MAP><IMG SRC=\"" + HtmlLink(ExtractFileName(sheetFileName)) + "\" WIDTH=\"" +
                   std::to_string(width) + "\" HEIGHT=\"" + std::to_string(height) +
                   "\" ALIGN=\"BOTTOM\"");
    html.push_back(
        "NATURALSIZEFLAG=\"3\" USEMAP=\"#thumbs\" ISMAP ALT=\"Click Picture!\"></CENTER></P>");
}

int AddHtmlBack(StringList& html, const std::string& prevPage) {
    if (prevPage.empty()) {
        html.push_back("<!-- Back not Exists  -->");
        return -1;
    }
    html.push_back(std::string(kBackMarker) + "<H3><CENTER><A HREF= \"" +
                   HtmlLink(ExtractFileName(prevPage)) + "\" >Back</A></CENTER></H3>");
    // Index of the line just pushed, valid as long as nothing is inserted above it.
    return static_cast<int>(html.size()) - 1;
}

void AddHtmlEnd(StringList& html) {
    html.push_back("</BODY>");
    html.push_back("</HTML>");
}

std::string BackLinkTarget(std::string_view backLine) {
    const StringList words = SplitCommaText(backLine);
    size_t t = 0;
    while (t < words.size() && !SameTextIgnoringCase(words[t], "HREF=")) ++t;
    if (t + 1 >= words.size()) throw EFileError("Page without a Back link");
    // Undoes HtmlLink in reverse order. Decoding comes before the checks below, so that a slash
    // written as %2F is caught too.
    std::string target = PercentDecode(HtmlUnescape(words[t + 1]));
    // A page names its neighbour by bare name; anything else would lead out of the folder.
    if (target.empty() || target.find('/') != std::string::npos || target == "." ||
        target == "..") {
        throw EFileError("Bad Back link");
    }
    return target;
}

// For pages 1, 2 and 3, with html holding page 3: the first round only reads its Back line and
// loads page 2. The second gives page 2 a Next link to 3, saves it and loads page 1. The third
// links page 1 to 2, saves it, finds no marker and returns page 1's name. The caller's html is
// overwritten on the way.
std::string LinkNextPages(StringList& html, int backLineIndex, const std::string& prevPage,
                          const std::string& folder) {
    const std::string base = IncludeTrailingSlash(folder);
    std::string previous = prevPage;
    std::string next;
    // Pages already linked: a Back link that leads round in a circle (a page written twice
    // under one name) must not make the walk go on for ever.
    std::set<std::string> visited{ExtractFileName(prevPage)};
    int index = backLineIndex;
    // An index of -1 from AddHtmlBack skips the loop, so prevPage comes back unchanged. The size
    // test keeps end() - 3 inside the list.
    while (index > 0 && index < static_cast<int>(html.size()) && html.size() >= 3) {
        // Taken before the Next line goes in above it.
        const std::string backLine = html[static_cast<size_t>(index)];
        if (!next.empty()) {
            // Goes directly above the Back line. Here previous still names the later page, so it
            // may only be changed afterwards.
            html.insert(html.end() - 3, NextLine(previous));
            previous = next;
            SaveStringsToFile(html, base + next);
            // The run's first page has no marker; it is saved before the walk ends because it
            // needs its Next link too.
            if (JoinLines(html).find(kBackMarker) == std::string::npos) break;
        }
        try {
            next = BackLinkTarget(backLine);
        } catch (const EFileError& e) {
            // Here previous names the page that backLine came from, so the message points to the
            // page with the bad link.
            throw EFileError(e.what() + (": " + base + ExtractFileName(previous)));
        }
        if (!visited.insert(next).second) break;
        html = LoadStringsFromFile(base + next);
        index = static_cast<int>(html.size()) - 3;
    }
    return previous;
}

}  // namespace zorvik
