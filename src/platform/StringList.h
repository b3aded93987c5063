// SPDX-License-Identifier: MIT
#pragma once
// Lists of text lines and text files. Files are written with CR LF after every line; reading
// accepts CR LF, LF and a lone CR.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileBytes.h"

namespace zorvik {

using StringList = std::vector<std::string>;

// Splits text into lines (CR LF, LF or CR end a line; a last line without an end counts). A line
// is cut at its first NUL byte.
StringList SplitLines(std::string_view text);
// Joins lines, each followed by CR LF.
std::string JoinLines(const StringList& lines);

// The lines of a text file's bytes: a leading UTF-8 byte-order mark is dropped, then SplitLines.
StringList TextFileLines(std::string_view bytes);
// Reads a whole text file into lines (TextFileLines); throws EFileError when it cannot be read,
// is not a regular file or is larger than maxBytes.
StringList LoadStringsFromFile(const std::string& fileName, uint64_t maxBytes = kMaxTextFileBytes);
// Writes the lines (CR LF each) through WriteFileSafely, replacing the file (a symbolic link at
// the name is replaced, not followed); throws EFileError on failure, leaving the old file as
// it was.
void SaveStringsToFile(const StringList& lines, const std::string& fileName);

// The first field of a line read as comma text: leading blanks (characters up to and including
// space) skipped; a field starting with '"' runs to the next '"' with "" standing for one '"';
// otherwise it runs up to the first comma or blank.
std::string FirstCommaTextField(std::string_view line);
// Every field of a line read as comma text, fields read as above; a run of blanks and commas
// separates two fields (no empty field stands between two commas).
StringList SplitCommaText(std::string_view line);

}  // namespace zorvik
