// SPDX-License-Identifier: MIT
#include "reading/LoadPicture.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <new>
#include <string_view>
#include <vector>

#include "platform/AlphaBlend.h"
#include "platform/BmpReader.h"
#include "platform/ColorProfile.h"
#include "platform/Errors.h"
#include "platform/Orientation.h"
#include "platform/Paths.h"
#include "platform/PictureTags.h"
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

// How the caller wants the picture shown (see TPictureLook) and what its file says about that.
struct Showing {
    TPictureLook look;
    int orientation = 1;              // the stored orientation to turn upright from
    std::vector<uint8_t> iccProfile;  // to convert from; empty: none
};

Showing ShowingOf(const Bitmap& target, const std::string& fileName) {
    Showing showing;
    if (target.Sampling != nullptr) showing.look = target.Sampling->look;
    if (!showing.look.autoOrient && !showing.look.colorManage) return showing;
    TPictureTags tags = ReadPictureTagsFromFile(fileName);
    if (showing.look.autoOrient) showing.orientation = tags.orientation;
    if (showing.look.colorManage) showing.iccProfile = std::move(tags.iccProfile);
    return showing;
}

// The colours of picture in sRGB, and an alpha channel (inverseAlpha, or a 32-bit picture's own)
// composited over the background, as the caller asked.
void ShowColours(Bitmap& picture, const Bitmap* inverseAlpha, bool ownAlpha,
                 const Showing& showing) {
    if (!showing.iccProfile.empty()) ConvertToSrgb(picture, showing.iccProfile);
    if (inverseAlpha != nullptr) {
        BlendOver(picture, *inverseAlpha, showing.look.background);
    } else if (ownAlpha) {
        BlendOwnAlpha(picture, showing.look.background);
    }
}

// A read that gave the whole picture (whole may be target itself): shown as asked and, where
// only the picture as drawn was asked for, reduced to that.
void FinishWhole(Bitmap& target, Bitmap& whole, const Bitmap* inverseAlpha,
                 const Showing& showing) {
    if (!showing.look.blendAlpha) inverseAlpha = nullptr;
    const bool ownAlpha =
        showing.look.blendAlpha && inverseAlpha == nullptr && HasAlphaChannel(whole);
    TSampling* sampling = target.Sampling;
    if (sampling == nullptr || !sampling->drawSize || whole.Empty()) {
        ShowColours(whole, inverseAlpha, ownAlpha, showing);
        if (showing.orientation != 1) TakePicture(whole, Upright(whole, showing.orientation));
        if (&target != &whole) TakePicture(target, std::move(whole));
        return;
    }
    const bool swapped = showing.orientation >= 5 && showing.orientation <= 8;
    const int uprightWidth = swapped ? whole.Height() : whole.Width();
    const int uprightHeight = swapped ? whole.Width() : whole.Height();
    const auto [drawWidth, drawHeight] = sampling->drawSize(uprightWidth, uprightHeight);
    sampling->Hold(int64_t{std::max(drawWidth, 0)} * std::max(drawHeight, 0) * 4);
    Bitmap drawn;
    if (sampling->smooth) {
        // Averages are taken of the colours as shown; alpha does not survive them.
        ShowColours(whole, inverseAlpha, ownAlpha, showing);
        drawn = SamplePicture(whole, drawWidth, drawHeight, true, showing.orientation);
    } else {
        // The nearest rule picks pixels, so showing them after picking is the same and cheaper.
        drawn = SamplePicture(whole, drawWidth, drawHeight, false, showing.orientation);
        const Bitmap drawnAlpha =
            inverseAlpha != nullptr
                ? SamplePicture(*inverseAlpha, drawWidth, drawHeight, false, showing.orientation)
                : Bitmap();
        ShowColours(drawn, inverseAlpha != nullptr ? &drawnAlpha : nullptr, ownAlpha, showing);
    }
    sampling->sampled = true;
    sampling->pictureWidth = uprightWidth;
    sampling->pictureHeight = uprightHeight;
    TakePicture(target, std::move(drawn));
}

// A JPEG: the decoder samples and turns upright itself, and converts CMYK through the profile.
void ReadJpeg(Bitmap& target, const std::string& fileName, const Showing& showing) {
    TSampling* sampling = target.Sampling;
    if (sampling != nullptr) sampling->orientation = showing.orientation;
    Bitmap picture = ReadJpegFile(fileName, sampling, showing.iccProfile);
    if (sampling == nullptr || !sampling->sampled) {
        if (showing.orientation != 1) picture = Upright(picture, showing.orientation);
    }
    // RGB and grey profiles; a CMYK profile is not taken by a picture the decoder gave as RGB.
    if (!showing.iccProfile.empty()) ConvertToSrgb(picture, showing.iccProfile);
    TakePicture(target, std::move(picture));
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
        const Showing showing = ShowingOf(target, fileName);
        // The PNG reader leaves its target untouched when the data end before the image, so it
        // starts from an empty bitmap: the previous picture must never survive a read.
        target.Clear();
        TGLDPNG png;
        png.SetImage(&target);
        png.LoadFromFile(fileName);
        FinishWhole(target, target, png.GetAlphaBitmap(), showing);
        return;
    }
    if (ext == ".BMP") {
        // The file holds the pixels about as they are in memory.
        if (target.Sampling != nullptr) target.Sampling->Hold(2 * FileSize(fileName));
        Bitmap whole = ReadBmpFile(fileName);
        Showing showing;  // BMP files carry no tags
        if (target.Sampling != nullptr) showing.look = target.Sampling->look;
        FinishWhole(target, whole, nullptr, showing);
        return;
    }
    switch (LookUp(ext)) {
        case PictureKind::Jpeg:
            ReadJpeg(target, fileName, ShowingOf(target, fileName));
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
    // The tags are read from the file itself: plug-ins do not pass them on.
    FinishWhole(target, *picture, nullptr, ShowingOf(target, fileName));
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
