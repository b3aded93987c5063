// SPDX-License-Identifier: MIT
#pragma once
// The HTML index page of one sheet: head, image map, image, Back and Next links, and the walk
// that gives every page of a run its Next link. Pages are UTF-8 lines (saved with CR LF).
// Every value from a file or folder name is escaped: links are percent-encoded and then
// HTML-escaped, text is HTML-escaped.
#include <string>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/StringList.h"

namespace zorvik {

// &, <, >, " and ' as character references.
std::string HtmlEscape(std::string_view text);
// Every byte but A-Z a-z 0-9 - . _ ~ and '/' as %XX (upper-case hex).
std::string PercentEncode(std::string_view text);
// %XX sequences back to bytes; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text);
// A link value for HREF and SRC: PercentEncode, then HtmlEscape.
std::string HtmlLink(std::string_view link);

// The page file of a sheet: the sheet's full name with its extension replaced by ".html".
std::string PageFileName(const std::string& sheetFileName);

// Clears html and adds the head lines (up to the heading) for the sheet sheetFileName (bare).
void WriteHtmlHead(StringList& html, const std::string& sheetFileName);
// "<P><CENTER><MAP NAME="thumbs">"
void AddHtmlMapStart(StringList& html);
// One area line: the cell rectangle's four numbers and the link (RelativePath's result).
void AddHtmlArea(StringList& html, const Rect& cell, const std::string& link);
// The image line and the line after it, for the sheet sheetFileName (bare) of width x height.
void AddHtmlImage(StringList& html, const std::string& sheetFileName, int width, int height);
// The Back line to prevPage (a full or bare page name; its bare name is linked), or the
// "<!-- Back not Exists  -->" line when prevPage is empty. Returns the Back line's index, -1
// for none.
int AddHtmlBack(StringList& html, const std::string& prevPage);
// "</BODY>" and "</HTML>".
void AddHtmlEnd(StringList& html);

// The bare page name that a page's Back line links to (its word after "HREF=", HTML-unescaped
// and percent-decoded). Throws EFileError when the line has no link, or the link is not a bare
// name in the same folder.
std::string BackLinkTarget(std::string_view backLine);
// Run after the last page of a run (html, whose Back line is at backLineIndex) was saved:
// follows the Back links from page to page and gives each earlier page of the run a Next link
// to the page after it, saving each. prevPage is the full name of the last page saved. Returns
// the new value of the previous-page name (the bare name of the run's first page, or prevPage
// unchanged when there was nothing to link). Throws EFileError when a page cannot be read or
// written.
std::string LinkNextPages(StringList& html, int backLineIndex, const std::string& prevPage,
                          const std::string& folder);

}  // namespace zorvik
