// SPDX-License-Identifier: MIT
#pragma once
// TIFF files built entry by entry inside the tests (plain TIFF pictures with chosen tags, camera
// raw files in TIFF layout), so that every tag, type and count can be set as a test needs.
// Header-only.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/PictureBytes.h"

namespace zorvik::test {

// Collects directories, entries and blobs in memory, then serializes them into one TIFF byte
// string. The adding methods encode values at once in the byte order fixed at construction, but
// offsets stay symbolic as indexes until Build knows every position. Build first computes where
// each directory and blob will land, then writes them in that same order, so the sizes counted in
// the first pass must match the bytes emitted in the second. Directories and blobs must be added
// before the entries that use their indexes are built.
class TiffBuilder {
public:
    enum Type : uint16_t {
        kByte = 1,
        kAscii = 2,
        kShort = 3,
        kLong = 4,
        kRational = 5,
        kUndefined = 7,
        kSRational = 10
    };

    explicit TiffBuilder(bool bigEndian = false) : bigEndian_(bigEndian) {}

    // Data placed in the file after the directories (pixel strips, profiles, previews).
    int AddBlob(Bytes data) {
        blobs_.push_back(std::move(data));
        return static_cast<int>(blobs_.size()) - 1;
    }
    // A directory; chained ones follow each other from IFD0, the others are reached only through
    // an entry (SubIFDs).
    int AddIfd(bool chained = true) {
        ifds_.push_back(Ifd{chained, {}});
        return static_cast<int>(ifds_.size()) - 1;
    }

    void Shorts(int ifd, uint16_t tag, const std::vector<uint16_t>& values) {
        Bytes data;
        for (uint16_t v : values) Put(data, v, 2);
        Add(ifd, tag, kShort, static_cast<uint32_t>(values.size()), std::move(data));
    }
    void Longs(int ifd, uint16_t tag, const std::vector<uint32_t>& values) {
        Bytes data;
        for (uint32_t v : values) Put(data, v, 4);
        Add(ifd, tag, kLong, static_cast<uint32_t>(values.size()), std::move(data));
    }
    // Stores data and count exactly as given, so multi-byte values must already be in the file's
    // order, and count may disagree with the data's length.
    void Raw(int ifd, uint16_t tag, Type type, uint32_t count, Bytes data) {
        Add(ifd, tag, type, count, std::move(data));
    }
    void Ascii(int ifd, uint16_t tag, const std::string& text) {
        Bytes data(text.begin(), text.end());
        // The terminating NUL is part of the count: "abc" gives count 4 and still fits in the
        // entry.
        data.push_back(0);
        Add(ifd, tag, kAscii, static_cast<uint32_t>(data.size()), std::move(data));
    }
    void Rationals(int ifd, uint16_t tag, const std::vector<std::pair<int32_t, int32_t>>& values,
                   bool isSigned) {
        Bytes data;
        for (const auto& [n, d] : values) {
            // The cast keeps the bit pattern of a negative number, so -1 is stored as FF FF FF FF.
            Put(data, static_cast<uint32_t>(n), 4);
            Put(data, static_cast<uint32_t>(d), 4);
        }
        Add(ifd, tag, isSigned ? kSRational : kRational, static_cast<uint32_t>(values.size()),
            std::move(data));
    }
    // A LONG entry holding the offset of a blob (or, with isIfd, of a directory).
    void OffsetOf(int ifd, uint16_t tag, int target, bool isIfd = false) {
        // The four zero bytes are only a placeholder: they keep the entry at inline size, so the
        // layout pass reserves no extra room for it.
        Entry e{tag, kLong, 1, Bytes(4, 0), isIfd ? -1 : target, isIfd ? target : -1};
        ifds_[static_cast<size_t>(ifd)].entries.push_back(std::move(e));
    }

    Bytes Build() const {
        // Layout: header, each directory with its values that do not fit an entry, the blobs.
        std::vector<uint32_t> ifdAt(ifds_.size());
        std::vector<uint32_t> blobAt(blobs_.size());
        uint32_t at = 8;
        for (size_t i = 0; i < ifds_.size(); ++i) {
            ifdAt[i] = at;
            // Entry count, 12 bytes per entry, then the next-directory offset. With two entries,
            // one of them holding three SHORTs, a directory at 8 takes 30 bytes, its 6 value bytes
            // start at 38 and the next item at 44.
            at += 2 + 12 * static_cast<uint32_t>(ifds_[i].entries.size()) + 4;
            for (const Entry& e : ifds_[i].entries)
                if (e.data.size() > 4)
                    at += static_cast<uint32_t>((e.data.size() + 1) & ~size_t{1});
        }
        for (size_t i = 0; i < blobs_.size(); ++i) {
            blobAt[i] = at;
            // Rounds odd sizes up, 5 to 6 for instance, so every offset stays even.
            at += static_cast<uint32_t>((blobs_[i].size() + 1) & ~size_t{1});
        }

        const uint8_t order = bigEndian_ ? 'M' : 'I';
        Bytes out{order, order};
        Put(out, 42, 2);
        Put(out, ifds_.empty() ? 0 : ifdAt[0], 4);
        for (size_t i = 0; i < ifds_.size(); ++i) {
            std::vector<Entry> entries = ifds_[i].entries;
            // TIFF wants entries in ascending tag order. Sorting a copy leaves the builder
            // unchanged, and the sizes computed above do not depend on the order.
            std::sort(entries.begin(), entries.end(),
                      [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
            Bytes values;
            uint32_t valueAt = ifdAt[i] + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
            Put(out, static_cast<uint32_t>(entries.size()), 2);
            for (const Entry& e : entries) {
                Put(out, e.tag, 2);
                Put(out, e.type, 2);
                Put(out, e.count, 4);
                if (e.blob >= 0 || e.ifd >= 0) {
                    Put(out,
                        e.blob >= 0 ? blobAt[static_cast<size_t>(e.blob)]
                                    : ifdAt[static_cast<size_t>(e.ifd)],
                        4);
                } else if (e.data.size() <= 4) {
                    Bytes inlined = e.data;
                    // Short values sit at the start of the four-byte field in either byte order,
                    // so padding goes after them: a big-endian SHORT 1 becomes 00 01 00 00.
                    inlined.resize(4, 0);
                    out.insert(out.end(), inlined.begin(), inlined.end());
                } else {
                    Put(out, valueAt + static_cast<uint32_t>(values.size()), 4);
                    values.insert(values.end(), e.data.begin(), e.data.end());
                    // Must mirror the rounding in the layout pass, or every later offset would be
                    // wrong.
                    if (values.size() % 2 != 0) values.push_back(0);
                }
            }
            // The next chained directory, or 0.
            uint32_t next = 0;
            // An unchained directory skips the loop and ends with 0; a chained one passes over
            // unchained directories to the next chained one.
            for (size_t j = i + 1; j < ifds_.size() && ifds_[i].chained; ++j) {
                if (ifds_[j].chained) {
                    next = ifdAt[j];
                    break;
                }
            }
            Put(out, next, 4);
            out.insert(out.end(), values.begin(), values.end());
        }
        for (const Bytes& blob : blobs_) {
            out.insert(out.end(), blob.begin(), blob.end());
            // Matches the padding counted in blobAt.
            if (blob.size() % 2 != 0) out.push_back(0);
        }
        return out;
    }

    // v in the file's byte order.
    void Put(Bytes& out, uint32_t v, int bytes) const {
        for (int i = 0; i < bytes; ++i) {
            // For 42 in two bytes, big-endian shifts by 8 then 0 and gives 00 2A; little-endian
            // gives 2A 00.
            const int shift = bigEndian_ ? 8 * (bytes - 1 - i) : 8 * i;
            out.push_back(static_cast<uint8_t>(v >> shift));
        }
    }

private:
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        Bytes data;
        // An index of -1 means unused; when both are -1, data holds the entry's value.
        int blob = -1;
        int ifd = -1;
    };
    struct Ifd {
        bool chained;
        std::vector<Entry> entries;
    };

    void Add(int ifd, uint16_t tag, uint16_t type, uint32_t count, Bytes data) {
        // ifd must be an index returned by AddIfd, as it is not range-checked.
        ifds_[static_cast<size_t>(ifd)].entries.push_back(Entry{tag, type, count, std::move(data)});
    }

    bool bigEndian_;
    std::vector<Ifd> ifds_;
    std::vector<Bytes> blobs_;
};

}  // namespace zorvik::test
