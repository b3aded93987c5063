// SPDX-License-Identifier: MIT
#include "reading/LoadPicture.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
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

// How the caller wants the picture shown (see TPictureLook) and what its file says about that.
struct Showing {
    TPictureLook look;
    int orientation = 1;              // the stored orientation to turn upright from
    std::vector<uint8_t> iccProfile;  // to convert from; empty: none
};

Showing ShowingOf(const TPictureLook& look, const std::string& fileName) {
    Showing showing;
    showing.look = look;
    if (!look.autoOrient && !look.colorManage) return showing;
    TPictureTags tags = ReadPictureTagsFromFile(fileName);
    if (look.autoOrient) showing.orientation = tags.orientation;
    if (look.colorManage) showing.iccProfile = std::move(tags.iccProfile);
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

// A read that gave the whole picture as stored: shown as asked, turned upright and, where only
// the picture as drawn was asked for, reduced to that.
TPictureRead FinishWhole(Bitmap whole, const Bitmap* inverseAlpha, const Showing& showing,
                         const TSampling& request) {
    if (!showing.look.blendAlpha) inverseAlpha = nullptr;
    const bool ownAlpha =
        showing.look.blendAlpha && inverseAlpha == nullptr && HasAlphaChannel(whole);
    TPictureRead read;
    if (!request.drawSize || whole.Empty()) {
        ShowColours(whole, inverseAlpha, ownAlpha, showing);
        read.picture =
            showing.orientation == 1 ? std::move(whole) : Upright(whole, showing.orientation);
        read.width = read.picture.Width();
        read.height = read.picture.Height();
        return read;
    }
    const bool swapped = showing.orientation >= 5 && showing.orientation <= 8;
    read.width = swapped ? whole.Height() : whole.Width();
    read.height = swapped ? whole.Width() : whole.Height();
    const auto [drawWidth, drawHeight] = request.drawSize(read.width, read.height);
    request.Hold(int64_t{std::max(drawWidth, 0)} * std::max(drawHeight, 0) * 4);
    if (request.smooth) {
        // Averages are taken of the colours as shown; alpha does not survive them, nor does a
        // transparent colour, whose pixels show the background as the nearest drawing shows it.
        ShowColours(whole, inverseAlpha, ownAlpha, showing);
        FillTransparentColor(whole, showing.look.background);
        read.picture = SamplePicture(whole, drawWidth, drawHeight, true, showing.orientation);
    } else {
        // The nearest rule picks pixels, so showing them after picking is the same and cheaper.
        read.picture = SamplePicture(whole, drawWidth, drawHeight, false, showing.orientation);
        const Bitmap drawnAlpha =
            inverseAlpha != nullptr
                ? SamplePicture(*inverseAlpha, drawWidth, drawHeight, false, showing.orientation)
                : Bitmap();
        ShowColours(read.picture, inverseAlpha != nullptr ? &drawnAlpha : nullptr, ownAlpha,
                    showing);
    }
    return read;
}

// A JPEG: the decoder samples and turns upright itself, and converts CMYK through the profile.
TPictureRead ReadJpeg(const std::string& fileName, const Showing& showing,
                      const TSampling& request) {
    TPictureRead read = ReadJpegFile(fileName, request, showing.orientation, showing.iccProfile);
    // RGB and grey profiles; a CMYK profile is not taken by a picture the decoder gave as RGB.
    if (!showing.iccProfile.empty()) ConvertToSrgb(read.picture, showing.iccProfile);
    return read;
}

TPictureRead ReadBuiltIn(const std::string& fileName, const TSampling& request) {
    // A pipe or device under a picture's name would block a reader or never end its read.
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) && !std::filesystem::is_regular_file(fileName, ec)) {
        throw EFileError("Not a regular file");
    }
    const std::string ext = UpperCase(ExtractFileExt(fileName));
    if (ext == ".PNG") {
        const Showing showing = ShowingOf(request.look, fileName);
        // The PNG reader leaves its target untouched when the data end before the image: it
        // starts from an empty bitmap, never the previous picture.
        Bitmap whole;
        TGLDPNG png;
        png.SetImage(&whole);
        png.OnHold = [&request](int64_t bytes) { request.Need(bytes); };
        png.LoadFromFile(fileName);
        return FinishWhole(std::move(whole), png.GetAlphaBitmap(), showing, request);
    }
    if (ext == ".BMP") {
        Showing showing;  // BMP files carry no tags
        showing.look = request.look;
        Bitmap whole = ReadBmpFile(fileName, [&request](int64_t bytes) { request.Need(bytes); });
        return FinishWhole(std::move(whole), nullptr, showing, request);
    }
    switch (LookUp(ext)) {
        case PictureKind::Jpeg:
            return ReadJpeg(fileName, ShowingOf(request.look, fileName), request);
        case PictureKind::Rejected:
            throw EInvalidGraphic("Unsupported picture type (" + ext + ")");
        case PictureKind::Unknown:
            break;
    }
    throw EInvalidGraphic(ext.empty() ? std::string("No picture file extension")
                                      : "Unknown picture file extension (" + ext + ")");
}

// The plug-in world: the host reads BMP files itself and everything else only through its
// plug-ins; no built-in reader is tried. The picture is taken over from the host (no copy) and
// sampled after the host is done with it; the host lets several threads read at once when its
// plug-ins run in helper processes.
TPictureRead ReadThroughSusie(const std::string& fileName, TSpiload& susie,
                              const TSampling& request) {
    std::unique_ptr<Bitmap> picture;
    std::string failure;
    // The host tells the memory the picture needs from its declared size before the plug-in
    // makes it (checked against the limit and held), or holds it once made.
    susie.ReadFile(fileName, picture, failure, &request);
    if (picture == nullptr) return FailedRead(failure);
    // The tags are read from the file itself: plug-ins do not pass them on.
    return FinishWhole(std::move(*picture), nullptr, ShowingOf(request.look, fileName), request);
}

}  // namespace

bool IsBuiltInPictureName(const std::string& fileName) {
    const std::string ext = UpperCase(ExtractFileExt(fileName));
    return ext == ".PNG" || ext == ".BMP" || LookUp(ext) == PictureKind::Jpeg;
}

TPictureRead ReadPicture(const std::string& fileName, TSpiload* susie, const TSampling& request) {
    std::string reason;
    try {
        TPictureRead read = susie != nullptr ? ReadThroughSusie(fileName, *susie, request)
                                             : ReadBuiltIn(fileName, request);
        if (!read.Failed() && (read.width <= 0 || read.height <= 0))
            return FailedRead("No picture in the file");
        return read;
    } catch (const std::bad_alloc&) {
        reason = "Out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "Unknown error";
    }
    return FailedRead(reason);
}

bool LoadPicture(Bitmap& target, const std::string& fileName, TSpiload* susie,
                 std::string* reason) {
    TPictureRead read = ReadPicture(fileName, susie, TSampling{});
    // The target keeps its own progress handler.
    Bitmap::ProgressHandler handler = std::move(target.OnProgress);
    target = std::move(read.picture);
    target.OnProgress = std::move(handler);
    if (read.Failed() && reason != nullptr) *reason = read.failure;
    return read.Failed();
}

}  // namespace zorvik
