// SPDX-License-Identifier: MIT
#include "platform/PictureTags.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <map>
#include <optional>

#include "platform/CameraRawNames.h"
#include "platform/FileBytes.h"
#include "platform/Orientation.h"
#include "platform/TiffDirectory.h"

namespace zorvik {

namespace {

// Only the start of an Exif block is read: IFD0, which holds the orientation, comes first.
constexpr size_t kMaxExifBytes = size_t{1} << 20;
// A JPEG head of more segments than this is not a picture's.
constexpr int kMaxSegments = 4096;

// Reads byte ranges of a file in memory or on disk.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // count bytes at offset, or nothing when the file ends before them.
    virtual std::optional<std::vector<uint8_t>> Read(uint64_t offset, size_t count) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::vector<uint8_t>> Read(uint64_t offset, size_t count) const override {
        if (offset > bytes_.size() || count > bytes_.size() - offset) return std::nullopt;
        const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
    }

private:
    std::span<const uint8_t> bytes_;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(const RegularFile& file) : file_(file) {}
    std::optional<std::vector<uint8_t>> Read(uint64_t offset, size_t count) const override {
        if (offset > file_.Size() || count > file_.Size() - offset) return std::nullopt;
        std::vector<uint8_t> bytes(count);
        if (file_.ReadAt(offset, bytes.data(), count) != count) return std::nullopt;
        return bytes;
    }

private:
    const RegularFile& file_;
};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// What is wanted of a file: the tags for showing it, or only the date it was taken.
enum class Want { ShowTags, DateTaken };

std::span<const uint8_t> WithoutExifHeader(std::span<const uint8_t> block) {
    // Some writers keep the JPEG segment's "Exif\0\0" in a PNG's eXIf chunk too.
    constexpr std::string_view kExifHeader{"Exif\0\0", 6};
    if (block.size() >= kExifHeader.size() &&
        std::memcmp(block.data(), kExifHeader.data(), kExifHeader.size()) == 0)
        block = block.subspan(kExifHeader.size());
    return block;
}

int OrientationOfExif(std::span<const uint8_t> block) {
    return ExifOrientation(WithoutExifHeader(block));
}

std::string DateTakenOfExif(std::span<const uint8_t> block) {
    const std::span<const uint8_t> tiff = WithoutExifHeader(block);
    const auto read = [tiff](uint64_t offset, size_t count) -> std::optional<std::vector<uint8_t>> {
        if (offset > tiff.size() || count > tiff.size() - offset) return std::nullopt;
        const auto first = tiff.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
    };
    return ReadTiffIfd0(read, 0, true).dateTaken;
}

// The tags, and the date taken when asked for.
struct FoundTags {
    TPictureTags tags;
    std::string dateTaken;
};

// Takes an Exif block: the orientation, or the date.
void TakeExif(std::span<const uint8_t> block, Want want, FoundTags& found) {
    if (want == Want::DateTaken) {
        found.dateTaken = DateTakenOfExif(block);
    } else {
        found.tags.orientation = OrientationOfExif(block);
    }
}

// A profile in APP2 segments: each holds "ICC_PROFILE\0", its number (1..count) and the count.
// As libjpeg takes them: every number once, all with the same count, none missing.
class IccSegments {
public:
    void Add(const std::vector<uint8_t>& body) {
        if (body.size() < 14) return;
        const int number = body[12];
        const int count = body[13];
        if (count == 0 || number == 0 || number > count || (count_ != 0 && count != count_)) {
            broken_ = true;
            return;
        }
        count_ = count;
        if (!parts_.emplace(number, std::vector<uint8_t>(body.begin() + 14, body.end())).second)
            broken_ = true;
    }
    std::vector<uint8_t> Profile() const {
        std::vector<uint8_t> profile;
        if (broken_ || count_ == 0 || static_cast<int>(parts_.size()) != count_) return profile;
        for (const auto& [number, part] : parts_)
            profile.insert(profile.end(), part.begin(), part.end());
        return profile;
    }

private:
    int count_ = 0;
    bool broken_ = false;
    std::map<int, std::vector<uint8_t>> parts_;
};

FoundTags JpegTags(const ByteSource& source, Want want) {
    FoundTags found;
    bool exifSeen = false;
    IccSegments icc;
    uint64_t at = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        const auto head = source.Read(at, 4);
        if (!head || (*head)[0] != 0xFF) break;
        const uint8_t marker = (*head)[1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        // Markers without a length: start of picture, restarts, TEM.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the first scan, or the end
        const size_t length = size_t{(*head)[2]} << 8 | (*head)[3];
        if (length < 2) break;
        const bool exif = marker == 0xE1 && !exifSeen;
        const bool profile = marker == 0xE2;
        if (exif || profile) {
            const auto body = source.Read(at + 4, length - 2);
            if (!body) break;
            if (exif && StartsWith(*body, std::string_view("Exif\0\0", 6))) {
                exifSeen = true;
                TakeExif(*body, want, found);
            } else if (profile && want == Want::ShowTags &&
                       StartsWith(*body, std::string_view("ICC_PROFILE\0", 12))) {
                icc.Add(*body);
            }
        }
        at += 2 + length;
    }
    found.tags.iccProfile = icc.Profile();
    return found;
}

// An iCCP chunk: a name of 1..79 bytes, a NUL, the method (0: zlib) and the compressed profile.
std::vector<uint8_t> InflateIccp(const std::vector<uint8_t>& chunk) {
    const auto nul =
        std::find(chunk.begin(), chunk.begin() + std::min<size_t>(chunk.size(), 80), uint8_t{0});
    if (nul == chunk.end() || nul == chunk.begin() || chunk.end() - nul < 2 || nul[1] != 0)
        return {};
    const auto* input = &*(nul + 2);
    const auto inputSize = static_cast<uInt>(chunk.end() - (nul + 2));

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    std::vector<uint8_t> profile;
    z.next_in = const_cast<Bytef*>(input);  // zlib's interface is not const, it only reads
    z.avail_in = inputSize;
    int status = Z_OK;
    while (status == Z_OK) {
        if (profile.size() >= kMaxIccProfileBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        const size_t done = profile.size();
        const size_t grow =
            std::min<size_t>(std::max<size_t>(done, 4096), kMaxIccProfileBytes - done);
        profile.resize(done + grow);
        z.next_out = profile.data() + done;
        z.avail_out = static_cast<uInt>(grow);
        status = inflate(&z, Z_NO_FLUSH);
        profile.resize(done + grow - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the data end early
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return {};
    return profile;
}

FoundTags PngTags(const ByteSource& source, Want want) {
    FoundTags found;
    bool exifSeen = false;
    bool iccSeen = false;
    uint64_t at = 8;
    for (;;) {
        const auto head = source.Read(at, 8);
        if (!head) break;
        const uint32_t length = BigEndian32(head->data());
        if (length > uint32_t{INT32_MAX}) break;
        const std::string_view type(reinterpret_cast<const char*>(head->data() + 4), 4);
        if (type == "IDAT" || type == "IEND") break;
        if (type == "eXIf" && !exifSeen) {
            exifSeen = true;
            if (const auto body = source.Read(at + 8, std::min<size_t>(length, kMaxExifBytes)))
                TakeExif(*body, want, found);
        } else if (type == "iCCP" && !iccSeen && want == Want::ShowTags &&
                   length <= kMaxIccProfileBytes) {
            iccSeen = true;
            if (const auto body = source.Read(at + 8, length))
                found.tags.iccProfile = InflateIccp(*body);
        }
        at += uint64_t{12} + length;
    }
    return found;
}

// A TIFF picture: IFD0's orientation and profile, wherever in the file IFD0 lies.
FoundTags TiffTags(const ByteSource& source, Want want) {
    const bool date = want == Want::DateTaken;
    TTiffIfd0 ifd0 = ReadTiffIfd0(
        [&source](uint64_t offset, size_t count) { return source.Read(offset, count); },
        date ? 0 : kMaxIccProfileBytes, date);
    return FoundTags{TPictureTags{ifd0.orientation, std::move(ifd0.iccProfile)},
                     std::move(ifd0.dateTaken)};
}

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A WebP file: the EXIF and ICCP chunks of its RIFF container (the extended format keeps the
// profile before the picture data, the Exif block after them).
FoundTags WebpTags(const ByteSource& source, Want want) {
    FoundTags found;
    bool exifSeen = false;
    bool iccSeen = false;
    uint64_t at = 12;
    for (int chunk = 0; chunk < kMaxSegments; ++chunk) {
        const auto head = source.Read(at, 8);
        if (!head) break;
        const uint32_t length = LittleEndian32(head->data() + 4);
        const std::string_view type(reinterpret_cast<const char*>(head->data()), 4);
        if (type == "EXIF" && !exifSeen) {
            exifSeen = true;
            if (const auto body = source.Read(at + 8, std::min<size_t>(length, kMaxExifBytes)))
                TakeExif(*body, want, found);
        } else if (type == "ICCP" && !iccSeen && want == Want::ShowTags &&
                   length <= kMaxIccProfileBytes) {
            iccSeen = true;
            if (const auto body = source.Read(at + 8, length)) found.tags.iccProfile = *body;
        }
        at += uint64_t{8} + length + (length & 1);  // chunks are padded to even sizes
    }
    return found;
}

bool IsTiffStart(const std::vector<uint8_t>& start) {
    return StartsWith(start, std::string_view("II*\0", 4)) ||
           StartsWith(start, std::string_view("MM\0*", 4)) ||
           StartsWith(start, std::string_view("II+\0", 4)) ||
           StartsWith(start, std::string_view("MM\0+", 4));
}

FoundTags ReadTags(const ByteSource& source, std::string_view fileName, Want want) {
    constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto start = source.Read(0, 8);
    if (start && std::equal(kPngSignature.begin(), kPngSignature.end(), start->begin()))
        return PngTags(source, want);
    const auto jpegStart = source.Read(0, 2);
    if (jpegStart && (*jpegStart)[0] == 0xFF && (*jpegStart)[1] == 0xD8)
        return JpegTags(source, want);
    // Camera raw files are TIFF files inside; the raw plug-in turns them upright itself.
    if (start && IsTiffStart(*start) && !IsCameraRawName(fileName)) return TiffTags(source, want);
    const auto riff = source.Read(0, 12);
    if (riff && StartsWith(*riff, "RIFF") &&
        std::string_view(reinterpret_cast<const char*>(riff->data()) + 8, 4) == "WEBP")
        return WebpTags(source, want);
    return {};
}

}  // namespace

TPictureTags ReadPictureTags(std::span<const uint8_t> file, std::string_view fileName) {
    return ReadTags(MemorySource(file), fileName, Want::ShowTags).tags;
}

TPictureTags ReadPictureTagsFromFile(const std::string& fileName) {
    try {
        const RegularFile file(fileName);
        return ReadTags(FileSource(file), fileName, Want::ShowTags).tags;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // The picture's own reader reports a file it cannot read.
        return {};
    }
}

std::string ReadDateTakenFromFile(const std::string& fileName) {
    try {
        const RegularFile file(fileName);
        return ReadTags(FileSource(file), fileName, Want::DateTaken).dateTaken;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return "";  // no date: the caller takes the file's time
    }
}

}  // namespace zorvik
