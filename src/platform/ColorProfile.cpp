// SPDX-License-Identifier: MIT
#include "platform/ColorProfile.h"

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/SrgbProfile.h"

namespace zorvik {

namespace {

struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Transform MakeTransform(cmsHPROFILE from, cmsUInt32Number inFormat, cmsUInt32Number outFormat,
                        cmsUInt32Number flags) {
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) return nullptr;
    return Transform(
        cmsCreateTransform(from, inFormat, srgb.get(), outFormat, INTENT_PERCEPTUAL, flags));
}

// The colour space signature of a profile's header (bytes 16..19, big-endian), read from the bytes:
// lcms2 hands it back as its enum type, and a file may hold any value, which that type cannot.
uint32_t ColorSpaceOf(std::span<const uint8_t> profile) {
    if (profile.size() < 20) return 0;
    return uint32_t{profile[16]} << 24 | uint32_t{profile[17]} << 16 | uint32_t{profile[18]} << 8 |
           profile[19];
}

constexpr auto kRgb = static_cast<uint32_t>(cmsSigRgbData);
constexpr auto kGray = static_cast<uint32_t>(cmsSigGrayData);
constexpr auto kCmyk = static_cast<uint32_t>(cmsSigCmykData);

// Whether every pixel of a 24- or 32-bit picture is grey (blue, green and red equal).
bool AllGrey(const Bitmap& picture) {
    const size_t bpp = static_cast<size_t>(picture.BitCount() / 8);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += bpp) {
            if (p[0] != p[1] || p[1] != p[2]) return false;
        }
    }
    return true;
}

// A 24- or 32-bit picture of a grey profile's levels (a grey picture decoded or averaged into
// blue, green and red): each level through the profile, one table of the 256 levels, so a pixel
// becomes exactly what its level gives in a palette picture. A picture with colours does not
// match the profile and is left as it is.
bool GreyToSrgb(Bitmap& picture, cmsHPROFILE from) {
    if (!AllGrey(picture)) return false;
    const Transform t = MakeTransform(from, TYPE_GRAY_8, TYPE_BGR_8, 0);
    if (!t) return false;
    std::array<std::array<uint8_t, 3>, 256> levels{};
    for (int level = 0; level < 256; ++level) {
        const auto grey = static_cast<uint8_t>(level);
        cmsDoTransform(t.get(), &grey, levels[static_cast<size_t>(level)].data(), 1);
    }
    const TColor key = picture.TransparentColor();
    const size_t bpp = static_cast<size_t>(picture.BitCount() / 8);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += bpp) {
            for (size_t c = 0; c < 3; ++c) p[c] = levels[p[c]][c];
        }
    }
    // A transparent colour names stored pixels: it moves with them.
    if (picture.Transparent() && key != clNone && !IsPaletteIndexColor(key)) {
        picture.SetTransparentColor(RGBColor(levels[GetRValue(key)][2], levels[GetGValue(key)][1],
                                             levels[GetBValue(key)][0]));
    }
    return true;
}

}  // namespace

bool ConvertToSrgb(Bitmap& picture, std::span<const uint8_t> iccProfile) {
    if (iccProfile.empty() || picture.Empty()) return false;
    // A sheet of ours carries the sRGB profile: its pixels are sRGB already and stay exactly as
    // written (a conversion through lcms2 may move some by a level).
    if (IsOwnSrgbProfile(iccProfile)) return true;
    const Profile from(
        cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size())));
    if (!from) return false;
    const uint32_t space = ColorSpaceOf(iccProfile);
    const int bits = picture.BitCount();

    if (bits <= 8) {
        std::vector<RGBQuad> palette = picture.Palette();
        if (palette.empty()) return false;
        if (space == kRgb) {
            const Transform t =
                MakeTransform(from.get(), TYPE_BGRA_8, TYPE_BGRA_8, cmsFLAGS_COPY_ALPHA);
            if (!t) return false;
            cmsDoTransform(t.get(), palette.data(), palette.data(),
                           static_cast<cmsUInt32Number>(palette.size()));
        } else if (space == kGray) {
            const Transform t = MakeTransform(from.get(), TYPE_GRAY_8, TYPE_BGR_8, 0);
            if (!t) return false;
            for (RGBQuad& entry : palette) {
                uint8_t grey = entry.red;
                uint8_t bgr[3];
                cmsDoTransform(t.get(), &grey, bgr, 1);
                entry.blue = bgr[0];
                entry.green = bgr[1];
                entry.red = bgr[2];
            }
        } else {
            return false;
        }
        picture.SetPalette(std::move(palette));
        return true;
    }

    if (bits != 24 && bits != 32) return false;
    if (space == kGray) return GreyToSrgb(picture, from.get());
    if (space != kRgb) return false;
    const bool alpha = bits == 32;
    const Transform t =
        MakeTransform(from.get(), alpha ? TYPE_BGRA_8 : TYPE_BGR_8,
                      alpha ? TYPE_BGRA_8 : TYPE_BGR_8, alpha ? cmsFLAGS_COPY_ALPHA : 0);
    if (!t) return false;
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        cmsDoTransform(t.get(), row, row, static_cast<cmsUInt32Number>(picture.Width()));
    }
    // A transparent colour names stored pixels: it moves with them.
    const TColor key = picture.TransparentColor();
    if (picture.Transparent() && key != clNone && !IsPaletteIndexColor(key)) {
        uint8_t pixel[4] = {GetBValue(key), GetGValue(key), GetRValue(key), 255};
        cmsDoTransform(t.get(), pixel, pixel, 1);
        picture.SetTransparentColor(RGBColor(pixel[2], pixel[1], pixel[0]));
    }
    return true;
}

TCmykToSrgb::TCmykToSrgb(std::span<const uint8_t> iccProfile, bool inverted) {
    if (iccProfile.empty()) return;
    const Profile from(
        cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size())));
    if (!from || ColorSpaceOf(iccProfile) != kCmyk) return;
    transform_ = MakeTransform(from.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGR_8, 0)
                     .release();
}

TCmykToSrgb::~TCmykToSrgb() {
    if (transform_ != nullptr) cmsDeleteTransform(transform_);
}

void TCmykToSrgb::Convert(const uint8_t* cmyk, uint8_t* bgr, int width) const {
    cmsDoTransform(transform_, cmyk, bgr, static_cast<cmsUInt32Number>(width));
}

}  // namespace zorvik
