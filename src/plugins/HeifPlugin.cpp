// SPDX-License-Identifier: MIT
// The HEIF plug-in (HEIC, AVIF and the other HEIF brands) over libheif: the primary image, with
// libheif's own transformations (crop, rotation, mirror) applied once; the Exif orientation a
// HEIF file may also carry describes the stored image before them and is not applied again
// (the host's tag reader does not read HEIF files). Alpha comes back straight; images of 10
// and 12 bits are reduced to 8. Colours are converted to sRGB here, from the ICC profile or
// from the colour primaries the file names, since the host cannot see either.
#include <lcms2.h>
#include <libheif/heif.h>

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

bool IsHeif(const char*, std::span<const uint8_t> head) {
    return heif_check_filetype(head.data(), static_cast<int>(head.size())) ==
           heif_filetype_yes_supported;
}

PictureSize HeifSize(std::span<const uint8_t> data) {
    const Handle handle = PrimaryImage(data);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    CheckSize(width, height);
    const int alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0 ? 8 : 0;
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

Bitmap DecodeHeif(std::span<const uint8_t> data) {
    const Handle handle = PrimaryImage(data);
    CheckSize(heif_image_handle_get_width(handle.get()),
              heif_image_handle_get_height(handle.get()));
    CheckSize(heif_image_handle_get_ispe_width(handle.get()),
              heif_image_handle_get_ispe_height(handle.get()));
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;

    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (!options) throw std::bad_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    Check(heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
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
    const std::vector<uint8_t> profile = ProfileOf(handle.get());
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
