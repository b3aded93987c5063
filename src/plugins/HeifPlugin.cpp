// SPDX-License-Identifier: MIT
// The HEIF plug-in (HEIC, AVIF and the other HEIF brands) over libheif: the primary image, with
// libheif's own transformations (crop, rotation, mirror) applied once; the Exif orientation a
// HEIF file may also carry describes the stored image before them and is not applied again
// (the host's tag reader does not read HEIF files). Alpha comes back straight; images of 10
// and 12 bits are reduced to 8. Colours are converted to sRGB here, from the ICC profile or
// from the colour primaries the file names, since the host cannot see either.
// A contact sheet needs far fewer pixels than a phone's photo has: when the file carries a
// thumbnail of the primary image that is large enough for any cell, the thumbnail is read instead
// (it decodes in a fraction of the time). The plug-in interface tells a plug-in nothing of the
// cell, so "large enough" is the raw plug-in's rule for its previews: at least twice the largest
// cell of the standard sheets (800 x 600) on either side, of the primary image's shape.
#include <lcms2.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ColorProfile.h"
#include "platform/Errors.h"
#include "platform/PictureTags.h"
#include "plugins/PluginPixels.h"
#include "plugins/SpiPlugin.h"

namespace zorvik::spi {

namespace {

// Neither side of an image may exceed this; libheif checks it before it allocates a plane.
constexpr int kMaxSide = 1 << 16;
// A thumbnail stands in for the primary image when its width reaches this, or its height
// kThumbnailHeight, ...
constexpr int kThumbnailWidth = 1600;
constexpr int kThumbnailHeight = 1200;
// ... and when its shape is the primary image's (a letterboxed or cropped one would not be).
constexpr double kShapeTolerance = 0.03;
// More thumbnails than this per image are not looked at (files have one, rarely two).
constexpr int kMaxThumbnails = 16;

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(const heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};
using Handle = std::unique_ptr<const heif_image_handle, HandleDeleter>;

void Check(const heif_error& error, const char* what) {
    if (error.code == heif_error_Ok) return;
    if (error.code == heif_error_Memory_allocation_error) throw std::bad_alloc();
    throw EInvalidGraphic(std::string(what) + ": " +
                          (error.message != nullptr ? error.message : "unknown error"));
}

// The file's primary image; the context must outlive nothing here, libheif counts references.
Handle PrimaryImage(std::span<const uint8_t> data) {
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) throw std::bad_alloc();
    heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    // Pictures are read side by side in helpers of their own: tiles are decoded on this thread.
    heif_context_set_max_decoding_threads(context.get(), 0);
    Check(heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(),
                                                     nullptr),
          "Bad HEIF file");
    heif_image_handle* handle = nullptr;
    Check(heif_context_get_primary_image_handle(context.get(), &handle), "No primary image");
    return Handle(handle);
}

// Whether the thumbnail can be shown in the primary image's place.
bool StandsIn(const heif_image_handle* thumbnail, const heif_image_handle* primary) {
    const int width = heif_image_handle_get_width(thumbnail);
    const int height = heif_image_handle_get_height(thumbnail);
    const int primaryWidth = heif_image_handle_get_width(primary);
    const int primaryHeight = heif_image_handle_get_height(primary);
    if (width <= 0 || height <= 0 || primaryWidth <= 0 || primaryHeight <= 0) return false;
    if (width < kThumbnailWidth && height < kThumbnailHeight) return false;
    // Never larger than the primary image: then it would save nothing.
    if (width > primaryWidth || height > primaryHeight) return false;
    const double shape = static_cast<double>(width) / height;
    const double primaryShape = static_cast<double>(primaryWidth) / primaryHeight;
    if (std::abs(shape / primaryShape - 1) > kShapeTolerance) return false;
    // Transparent areas must stay transparent.
    return (heif_image_handle_has_alpha_channel(thumbnail) != 0) ==
           (heif_image_handle_has_alpha_channel(primary) != 0);
}

// The image the plug-in reads (shown): the smallest thumbnail that stands in for the primary
// image, else the primary image itself. The size and the pixels come from the same choice.
struct Shown {
    Handle primary;
    Handle thumbnail;  // empty when the primary image is read
    const heif_image_handle* Get() const { return thumbnail ? thumbnail.get() : primary.get(); }
};

Shown ShownImage(std::span<const uint8_t> data) {
    Shown shown{PrimaryImage(data), Handle()};
    const heif_image_handle* primary = shown.primary.get();
    const int count = std::min(heif_image_handle_get_number_of_thumbnails(primary), kMaxThumbnails);
    if (count <= 0) return shown;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    for (int i = 0; i < std::clamp(listed, 0, count); ++i) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[static_cast<size_t>(i)], &thumbnail)
                .code != heif_error_Ok)
            continue;  // a thumbnail libheif cannot open: another one or the primary image is read
        Handle candidate(thumbnail);
        if (!StandsIn(candidate.get(), primary)) continue;
        if (!shown.thumbnail || heif_image_handle_get_width(candidate.get()) <
                                    heif_image_handle_get_width(shown.thumbnail.get()))
            shown.thumbnail = std::move(candidate);
    }
    return shown;
}

bool IsHeif(const char*, std::span<const uint8_t> head) {
    return heif_check_filetype(head.data(), static_cast<int>(head.size())) ==
           heif_filetype_yes_supported;
}

PictureSize HeifSize(std::span<const uint8_t> data) {
    const Shown shown = ShownImage(data);
    const heif_image_handle* handle = shown.Get();
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    CheckSize(width, height);
    const int alpha = heif_image_handle_has_alpha_channel(handle) != 0 ? 8 : 0;
    return {width, height, 24 + alpha};
}

// An ICC profile of the colour space an nclx box names by its primaries and transfer curve,
// or nothing where the colours are sRGB's already (or cannot be described here: HDR curves).
std::vector<uint8_t> NclxProfile(const heif_color_profile_nclx& nclx) {
    const auto primaries = static_cast<int>(nclx.color_primaries);
    // 1: BT.709, the primaries of sRGB; 2: unspecified, taken as sRGB as browsers do.
    if (primaries == 1 || primaries == 2) return {};
    cmsToneCurve* curve = nullptr;
    switch (static_cast<int>(nclx.transfer_characteristics)) {
        case 8:  // linear
            curve = cmsBuildGamma(nullptr, 1.0);
            break;
        case 4:  // gamma 2.2
            curve = cmsBuildGamma(nullptr, 2.2);
            break;
        case 5:  // gamma 2.8
            curve = cmsBuildGamma(nullptr, 2.8);
            break;
        case 16:  // PQ and HLG need tone mapping, which is beyond a contact sheet
        case 18:
            return {};
        default: {  // sRGB's curve; BT.709's differs little on a display
            const double srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
            curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
        }
    }
    if (curve == nullptr) return {};
    const cmsCIExyY white{nclx.color_primary_white_x, nclx.color_primary_white_y, 1.0};
    const cmsCIExyYTRIPLE rgb{{nclx.color_primary_red_x, nclx.color_primary_red_y, 1.0},
                              {nclx.color_primary_green_x, nclx.color_primary_green_y, 1.0},
                              {nclx.color_primary_blue_x, nclx.color_primary_blue_y, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &rgb, curves);
    cmsFreeToneCurve(curve);
    if (profile == nullptr) return {};
    std::vector<uint8_t> icc;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) != 0 && size > 0) {
        icc.resize(size);
        if (cmsSaveProfileToMem(profile, icc.data(), &size) == 0) icc.clear();
    }
    cmsCloseProfile(profile);
    return icc;
}

// The colour profile of the image: its ICC profile, else one made from its nclx box.
std::vector<uint8_t> ProfileOf(const heif_image_handle* handle) {
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size > 0 && size <= kMaxIccProfileBytes) {
        std::vector<uint8_t> icc(size);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return icc;
    }
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
    // libheif may hand over the profile it made also with an error (unknown primaries).
    const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> owned(nclx);
    if (error.code != heif_error_Ok || nclx == nullptr) return {};
    return NclxProfile(*nclx);
}

// Whether the image names its colours (an ICC profile or an nclx box) itself.
bool HasColourDescription(const heif_image_handle* handle) {
    return heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_not_present;
}

Bitmap DecodeHeif(std::span<const uint8_t> data) {
    const Shown shown = ShownImage(data);
    const heif_image_handle* handle = shown.Get();
    CheckSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    CheckSize(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle));
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;

    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (!options) throw std::bad_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    Check(heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()),
          "Bad HEIF picture data");
    const std::unique_ptr<const heif_image, ImageDeleter> image(decoded);
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_primary_width(image.get());
    const int height = heif_image_get_primary_height(image.get());
    const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    CheckSize(width, height);
    if (pixels == nullptr || bits != 8 || stride < width * (alpha ? 4 : 3))
        throw EInvalidGraphic("HEIF picture in an unexpected layout");

    Bitmap bitmap = BitmapFromRgb(pixels, static_cast<size_t>(stride), width, height, alpha);
    if (heif_image_is_premultiplied_alpha(decoded) != 0) Unpremultiply(bitmap);
    // A thumbnail without a colour description of its own is in the primary image's colours.
    std::vector<uint8_t> profile = ProfileOf(handle);
    if (profile.empty() && shown.thumbnail && !HasColourDescription(handle))
        profile = ProfileOf(shown.primary.get());
    if (!profile.empty()) ConvertToSrgb(bitmap, profile);
    return bitmap;
}

}  // namespace

const Format kHeifFormat{"HEIF and AVIF reader (primary image) over libheif",
                         {{"*.heic;*.heif;*.hif", "HEIF picture"}, {"*.avif", "AVIF picture"}},
                         IsHeif,
                         HeifSize,
                         DecodeHeif};

}  // namespace zorvik::spi
