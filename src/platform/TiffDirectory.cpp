// SPDX-License-Identifier: MIT
#include "platform/TiffDirectory.h"

#include <string_view>

namespace zorvik {

namespace {

// Reads the first directory of a TIFF or BigTIFF file through a caller-supplied read function and
// picks out the orientation, the colour profile and, on request, the date in the Exif directory.
// The header settles byte order and field widths in a Layout, which each later step needs to
// decode numbers and find values. ReadDirectory loads a whole entry table, and ValueOf then
// fetches the value of a single entry from it. A read that yields nothing ends or skips only the
// step that needed it, so results found earlier are kept. The code indexes what it gets without
// checking its length, so a successful read must deliver the full number of bytes asked for.
constexpr uint16_t kOrientationTag = 274;
constexpr uint16_t kIccProfileTag = 34675;
constexpr uint16_t kExifIfdTag = 34665;
constexpr uint16_t kDateTimeOriginalTag = 36867;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeIfd = 13;
constexpr uint16_t kTypeLong8 = 16;
constexpr uint16_t kTypeIfd8 = 18;
constexpr size_t kDateBytes = 19;  // YYYY:MM:DD HH:MM:SS, then a NUL
constexpr uint16_t kTypeByte = 1;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeUndefined = 7;
// A directory of more entries than this is not a picture's.
constexpr uint64_t kMaxEntries = 4096;

struct Layout {
    bool bigEndian = false;
    bool bigTiff = false;

    // Assembles an unsigned number byte by byte, so the host's own byte order plays no part. The
    // bytes 01 02 give 258 when bigEndian is set and 513 when it is not. The caller must make sure
    // that at + bytes lies within b and that bytes is at most 8.
    uint64_t Get(const std::vector<uint8_t>& b, size_t at, int bytes) const {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            v |= uint64_t{b[at + static_cast<size_t>(i)]} << shift;
        }
        return v;
    }
    int OffsetBytes() const { return bigTiff ? 8 : 4; }
    size_t EntryBytes() const { return bigTiff ? 20 : 12; }
};

// The bytes of an entry's value: inside the entry when they fit, else where it points.
std::optional<std::vector<uint8_t>> ValueOf(const TiffBytesReader& read, const Layout& layout,
                                            const std::vector<uint8_t>& entries, size_t entry,
                                            uint64_t bytes) {
    // The value field follows the tag (2 bytes), the type (2) and the value count (4, or 8 in
    // BigTIFF), hence 8 or 12.
    const size_t field = entry + (layout.bigTiff ? 12 : 8);
    // The bytes argument must be the length of the whole value, since it decides how the field is
    // understood: 6 bytes are inline in BigTIFF but lie behind an offset in classic TIFF.
    if (bytes <= static_cast<uint64_t>(layout.OffsetBytes()))
        return std::vector<uint8_t>(entries.begin() + static_cast<std::ptrdiff_t>(field),
                                    entries.begin() + static_cast<std::ptrdiff_t>(field + bytes));
    return read(layout.Get(entries, field, layout.OffsetBytes()), static_cast<size_t>(bytes));
}

// The entries of the directory at offset: its entry count and the entries' bytes.
struct Directory {
    uint64_t count = 0;
    std::vector<uint8_t> entries;
};

std::optional<Directory> ReadDirectory(const TiffBytesReader& read, const Layout& layout,
                                       uint64_t at) {
    const int countBytes = layout.bigTiff ? 8 : 2;
    const auto countField = read(at, static_cast<size_t>(countBytes));
    if (!countField) return std::nullopt;
    const uint64_t count = layout.Get(*countField, 0, countBytes);
    // Checked before the multiplication below, which keeps the table to at most 4096 * 20 = 81920
    // bytes whatever count the file claims.
    if (count > kMaxEntries) return std::nullopt;
    auto entries = read(at + static_cast<uint64_t>(countBytes),
                        static_cast<size_t>(count) * layout.EntryBytes());
    if (!entries) return std::nullopt;
    return Directory{count, std::move(*entries)};
}

// Tests the shape only, not the ranges: 9999:99:99 99:99:99 passes, while a date filled with
// blanks fails. Bytes after the first 19 are ignored.
bool IsDateTime(const std::vector<uint8_t>& text) {
    constexpr std::string_view kForm = "dddd:dd:dd dd:dd:dd";
    if (text.size() < kForm.size()) return false;
    for (size_t i = 0; i < kForm.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == 'd' ? !digit : text[i] != static_cast<uint8_t>(kForm[i])) return false;
    }
    return true;
}

// DateTimeOriginal of the Exif directory at offset; empty when it has none.
std::string DateTakenAt(const TiffBytesReader& read, const Layout& layout, uint64_t at) {
    const auto dir = ReadDirectory(read, layout, at);
    if (!dir) return "";
    for (uint64_t i = 0; i < dir->count; ++i) {
        const size_t entry = static_cast<size_t>(i) * layout.EntryBytes();
        const auto tag = static_cast<uint16_t>(layout.Get(dir->entries, entry, 2));
        const auto type = static_cast<uint16_t>(layout.Get(dir->entries, entry + 2, 2));
        const uint64_t values = layout.Get(dir->entries, entry + 4, layout.bigTiff ? 8 : 4);
        if (tag != kDateTimeOriginalTag) continue;
        // A date is 20 bytes; a longer value (padded by some writers) is read up to a limit.
        constexpr uint64_t kMaxDateValue = 64;
        // The first entry with this tag decides: if it is unusable, the search ends with an empty
        // string. A count of 19, without room for the NUL, is accepted.
        if (type != kTypeAscii || values < kDateBytes || values > kMaxDateValue) return "";
        // The value's place depends on its whole length; only its first 19 bytes are wanted.
        const auto text = ValueOf(read, layout, dir->entries, entry, values);
        if (text && IsDateTime(*text))
            return std::string(text->begin(), text->begin() + kDateBytes);
        return "";
    }
    return "";
}

}  // namespace

// Returns a default TTiffIfd0 when the header or directory cannot be used. Only the first
// directory is read; the link to a following one is not followed. If a tag occurs twice, the later
// usable entry overwrites the earlier.
TTiffIfd0 ReadTiffIfd0(const TiffBytesReader& read, size_t maxProfileBytes, bool dateTaken) {
    TTiffIfd0 ifd0;
    const auto head = read(0, 8);
    if (!head) return ifd0;
    Layout layout;
    if ((*head)[0] == 'M' && (*head)[1] == 'M') {
        layout.bigEndian = true;
    } else if ((*head)[0] != 'I' || (*head)[1] != 'I') {
        return ifd0;
    }
    const uint64_t version = layout.Get(*head, 2, 2);
    if (version != 42 && version != 43) return ifd0;
    // Must be set before any directory is read, as it changes the width of counts, offsets and
    // entries.
    layout.bigTiff = version == 43;
    uint64_t at = layout.Get(*head, 4, 4);
    if (layout.bigTiff) {
        // BigTIFF: the offset size (8), a reserved word, then an 8-byte offset.
        const auto big = read(0, 16);
        if (!big || layout.Get(*big, 4, 2) != 8) return ifd0;
        at = layout.Get(*big, 8, 8);
    }
    const auto dir = ReadDirectory(read, layout, at);
    if (!dir) return ifd0;
    const uint64_t count = dir->count;
    const std::vector<uint8_t>* entries = &dir->entries;

    for (uint64_t i = 0; i < count; ++i) {
        const size_t entry = static_cast<size_t>(i) * layout.EntryBytes();
        const auto tag = static_cast<uint16_t>(layout.Get(*entries, entry, 2));
        const auto type = static_cast<uint16_t>(layout.Get(*entries, entry + 2, 2));
        const uint64_t values = layout.Get(*entries, entry + 4, layout.bigTiff ? 8 : 4);
        if (tag == kOrientationTag && (type == kTypeShort || type == kTypeLong) && values >= 1) {
            // Three SHORTs take 6 bytes, so in classic TIFF the field holds an offset, and the
            // first 2 bytes are read from there. Passing just the size 2 to ValueOf would take
            // part of that offset for the orientation.
            const int size = type == kTypeShort ? 2 : 4;
            // Only the first value is wanted, but where it lies depends on them all.
            const uint64_t total = values * static_cast<uint64_t>(size);
            const auto first =
                total <= static_cast<uint64_t>(layout.OffsetBytes())
                    ? ValueOf(read, layout, *entries, entry, static_cast<uint64_t>(size))
                    : read(layout.Get(*entries, entry + (layout.bigTiff ? 12 : 8),
                                      layout.OffsetBytes()),
                           static_cast<size_t>(size));
            if (first) {
                const uint64_t value = layout.Get(*first, 0, size);
                // A number outside 1 to 8 becomes 1.
                ifd0.orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            }
        } else if (tag == kIccProfileTag && (type == kTypeUndefined || type == kTypeByte) &&
                   values > 0 && values <= maxProfileBytes) {
            // Both accepted types take one byte per value, so the count is also the length,
            // already held to maxProfileBytes before anything is read.
            if (auto profile = ValueOf(read, layout, *entries, entry, values))
                ifd0.iccProfile = std::move(*profile);
        } else if (tag == kExifIfdTag && dateTaken && values == 1 &&
                   (type == kTypeLong || type == kTypeIfd || type == kTypeLong8 ||
                    type == kTypeIfd8)) {
            // The width comes from the type, not from the file's layout. A 4-byte pointer in a
            // big-endian BigTIFF fills only the first half of the 8-byte field, and reading all 8
            // would shift it up by 32 bits.
            const int size = type == kTypeLong || type == kTypeIfd ? 4 : 8;
            if (const auto pointer =
                    ValueOf(read, layout, *entries, entry, static_cast<uint64_t>(size)))
                ifd0.dateTaken = DateTakenAt(read, layout, layout.Get(*pointer, 0, size));
        }
    }
    return ifd0;
}

}  // namespace zorvik
