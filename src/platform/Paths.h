// SPDX-License-Identifier: MIT
#pragma once
// File names and folders. The separator is '/'; path text is UTF-8 bytes.
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// Everything after the last '/' (the bare file name).
std::string ExtractFileName(std::string_view path);
// From the last '.' after the last '/', dot included; empty when there is none.
std::string ExtractFileExt(std::string_view path);
// Everything up to and including the last '/'; empty when there is none.
std::string ExtractFilePath(std::string_view path);
// Folder of a file name without the trailing '/', except the root folder, which stays "/".
std::string FolderOfFile(std::string_view path);
// Automatic prefix: the last folder name of a folder text; "ROOT" for the root folder.
std::string FolderPrefix(std::string_view folder);
// Upper-cases ASCII letters and, through the C++ locale, other letters of UTF-8 text.
std::string UpperCase(std::string_view text);
// Matches a file name against ";"-separated wildcard masks ('*' and '?'), ignoring letter case.
bool MatchesMask(std::string_view fileName, std::string_view masks);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Adds a trailing '/' unless the text is empty or already ends with one.
std::string IncludeTrailingSlash(std::string_view folder);

}  // namespace zorvik
