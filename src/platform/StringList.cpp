// SPDX-License-Identifier: MIT
#include "platform/StringList.h"

#include <cerrno>
#include <cstring>
#include <span>

#include "platform/Errors.h"
#include "platform/FileBytes.h"
#include "platform/SafeFileWriter.h"

namespace zorvik {

namespace {
// A line is cut at a NUL byte: no name or value built from it may hold one, since the system
// calls that take names stop there and would see a different name than the one we test.
std::string_view CutAtNul(std::string_view line) { return line.substr(0, line.find('\0')); }
}  // namespace

StringList SplitLines(std::string_view text) {
    StringList lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(CutAtNul(text.substr(start, i - start)));
            ++i;
            if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(CutAtNul(text.substr(start)));
    return lines;
}

std::string JoinLines(const StringList& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

StringList TextFileLines(std::string_view bytes) {
    // Editors may put a byte-order mark in front of UTF-8 text; it is not part of the first line.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return SplitLines(bytes);
}

StringList LoadStringsFromFile(const std::string& fileName, uint64_t maxBytes) {
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName, maxBytes);
    return TextFileLines(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SaveStringsToFile(const StringList& lines, const std::string& fileName) {
    const std::string text = JoinLines(lines);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int error = 0;
    if (WriteFileSafely(fileName, std::span<const uint8_t>(bytes, text.size()),
                        TFileWriteMode::Replace, &error) != TFileWriteResult::Written) {
        throw EFileError("Cannot write file \"" + fileName + "\": " + std::strerror(error));
    }
}

namespace {

// Characters up to and including the space separate comma-text fields.
bool IsCommaTextBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The field that starts at line[i]; i ends after it. A field starting with '"' runs to the
// closing quote ("" standing for one quote, an unclosed quote running to the end) and loses its
// quotes; any other field runs up to the first comma or blank.
std::string ReadCommaTextField(std::string_view line, size_t& i) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size()) {
            if (line[i] == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field.push_back('"');
                    i += 2;
                    continue;
                }
                ++i;  // the closing quote
                break;
            }
            field.push_back(line[i++]);
        }
        return field;
    }
    const size_t start = i;
    while (i < line.size() && line[i] != ',' && !IsCommaTextBlank(line[i])) ++i;
    return std::string(line.substr(start, i - start));
}

}  // namespace

std::string FirstCommaTextField(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] != '\0' && IsCommaTextBlank(line[i])) ++i;
    return ReadCommaTextField(line, i);
}

StringList SplitCommaText(std::string_view line) {
    StringList fields;
    size_t i = 0;
    while (i < line.size()) {
        if (IsCommaTextBlank(line[i]) || line[i] == ',') {
            ++i;
            continue;
        }
        fields.push_back(ReadCommaTextField(line, i));
    }
    return fields;
}

}  // namespace zorvik
