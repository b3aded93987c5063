#include "reading/LoadPicture.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <new>
#include <string_view>

#include "platform/BmpReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/RowSampler.h"
#include "png/Gldpng.h"
#include "reading/JpegReader.h"
#include "reading/Spiload.h"

namespace zorvik {

namespace {

enum class PictureKind { Jpeg, Rejected, Unknown };

struct RegistryEntry {
    std::string_view extension;  // upper case, without the dot
    PictureKind kind;
};

// The extensions the loader knows beyond ".PNG" and ".BMP". Icons and metafiles are known kinds
// of picture that the loader deliberately does not read.
constexpr std::array<RegistryEntry, 7> kRegistry{{
    {"JPG", PictureKind::Jpeg},
    {"JPEG", PictureKind::Jpeg},
    {"JIF", PictureKind::Jpeg},
    {"JPE", PictureKind::Jpeg},
    {"ICO", PictureKind::Rejected},
    {"WMF", PictureKind::Rejected},
    {"EMF", PictureKind::Rejected},
}};

PictureKind LookUp(std::string_view upperExtension) {
    if (upperExtension.empty()) return PictureKind::Unknown;
    upperExtension.remove_prefix(1);  // the dot
    for (const auto& entry : kRegistry) {
        if (entry.extension == upperExtension) return entry.kind;
    }
    return PictureKind::Unknown;
}

// Puts a freshly read picture into the target, keeping the target's progress handler and
// sampling request.
void TakePicture(Bitmap& target, Bitmap&& picture) {
    Bitmap::ProgressHandler handler = std::move(target.OnProgress);
    TSampling* sampling = target.Sampling;
    target = std::move(picture);
    target.OnProgress = std::move(handler);
    target.Sampling = sampling;
}

// A read that gave the whole picture where only the picture as drawn was asked for: keep that.
void SampleWhole(Bitmap& target, const Bitmap& whole) {
    TSampling* sampling = target.Sampling;
    if (sampling == nullptr || !sampling->drawSize || whole.Empty()) {
        if (&target != &whole) TakePicture(target, Bitmap(whole));
        return;
    }
    const auto [drawWidth, drawHeight] = sampling->drawSize(whole.Width(), whole.Height());
    sampling->Hold(int64_t{std::max(drawWidth, 0)} * std::max(drawHeight, 0) * 4);
    Bitmap drawn = SamplePicture(whole, drawWidth, drawHeight, sampling->smooth);
    sampling->sampled = true;
    sampling->pictureWidth = whole.Width();
    sampling->pictureHeight = whole.Height();
    TakePicture(target, std::move(drawn));
}

// The size of a file, for the memory a read of it holds (0 when unknown).
int64_t FileSize(const std::string& fileName) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

void ReadBuiltIn(Bitmap& target, const std::string& fileName) {
    // A pipe or device under a picture's name would block a reader or never end its read.
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) && !std::filesystem::is_regular_file(fileName, ec)) {
        throw EFileError("Not a regular file");
    }
    const std::string ext = UpperCase(ExtractFileExt(fileName));
    if (ext == ".PNG") {
        // The PNG reader leaves its target untouched when the data end before the image, so it
        // starts from an empty bitmap: the previous picture must never survive a read.
        target.Clear();
        {
            TGLDPNG png;
            png.SetImage(&target);
            png.LoadFromFile(fileName);
        }
        SampleWhole(target, target);
        return;
    }
    if (ext == ".BMP") {
        // The file holds the pixels about as they are in memory.
        if (target.Sampling != nullptr) target.Sampling->Hold(2 * FileSize(fileName));
        SampleWhole(target, ReadBmpFile(fileName));
        return;
    }
    switch (LookUp(ext)) {
        case PictureKind::Jpeg:
            TakePicture(target, ReadJpegFile(fileName, target.Sampling));
            return;
        case PictureKind::Rejected:
            throw EInvalidGraphic("Unsupported picture type (" + ext + ")");
        case PictureKind::Unknown:
            break;
    }
    throw EInvalidGraphic(ext.empty() ? std::string("No picture file extension")
                                      : "Unknown picture file extension (" + ext + ")");
}

// The plug-in world: the host reads BMP files itself and everything else only through its
// plug-ins; no built-in reader is tried. Errors raised by the host reach the caller. The picture
// is taken over from the host (no copy) and sampled after the host is done with it; the host
// lets several threads read at once when its plug-ins run in helper processes.
bool LoadThroughSusie(Bitmap& target, const std::string& fileName, TSpiload& susie,
                      std::string* reason) {
    std::unique_ptr<Bitmap> picture;
    std::string failure;
    susie.ReadFile(fileName, picture, failure);
    if (picture == nullptr) {
        target.Clear();
        if (reason != nullptr) *reason = failure;
        return true;
    }
    // Counted once the host has made it: its plug-ins allocate for themselves.
    if (target.Sampling != nullptr)
        target.Sampling->Hold(static_cast<int64_t>(picture->ByteSize()));
    SampleWhole(target, *picture);
    return false;
}

}  // namespace

bool LoadPicture(Bitmap& target, const std::string& fileName, TSpiload* susie,
                 std::string* reason) {
    if (susie != nullptr) return LoadThroughSusie(target, fileName, *susie, reason);
    std::string message;
    try {
        ReadBuiltIn(target, fileName);
        return false;
    } catch (const std::bad_alloc&) {
        message = "Out of memory";
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    target.Clear();
    if (reason != nullptr) *reason = message;
    return true;
}

}  // namespace zorvik
