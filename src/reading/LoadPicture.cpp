#include "reading/LoadPicture.h"

#include <array>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <string_view>

#include "platform/BmpReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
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

// Puts a freshly read picture into the target, keeping the target's progress handler.
void TakePicture(Bitmap& target, Bitmap&& picture) {
    Bitmap::ProgressHandler handler = std::move(target.OnProgress);
    target = std::move(picture);
    target.OnProgress = std::move(handler);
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
        TGLDPNG png;
        png.SetImage(&target);
        png.LoadFromFile(fileName);
        return;
    }
    if (ext == ".BMP") {
        TakePicture(target, ReadBmpFile(fileName));
        return;
    }
    switch (LookUp(ext)) {
        case PictureKind::Jpeg:
            TakePicture(target, ReadJpegFile(fileName));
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
// plug-ins; no built-in reader is tried. Errors raised by the host reach the caller.
bool LoadThroughSusie(Bitmap& target, const std::string& fileName, TSpiload& susie,
                      std::string* reason) {
    const std::lock_guard lock(susie.ReadLock());
    if (!susie.Probe(fileName)) {
        target.Clear();
        if (reason != nullptr) *reason = "No Susie plug-in accepts this file";
        return true;
    }
    if (!susie.ReadPicture() || susie.ResultBitmap() == nullptr) {
        target.Clear();
        if (reason != nullptr) {
            *reason = susie.Ext() == ".BMP" ? "Cannot read this BMP file"
                                            : "The Susie plug-in failed to read this file";
        }
        return true;
    }
    TakePicture(target, Bitmap(*susie.ResultBitmap()));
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
