// SPDX-License-Identifier: MIT
#pragma once
// ICC profiles made with lcms2 inside the tests, and lcms2's own conversions to compare against.
// Header-only: a test binary that includes it links lcms2.
#include <lcms2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/PictureBytes.h"

namespace zorvik::test {

inline Bytes SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline Bytes AdobeRgbProfile() {
    cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.19921875);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Bytes bytes = SaveProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

// A grey profile of gamma 1.8 (far from sRGB's curve in the mid-tones).
inline Bytes GreyProfile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    Bytes bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// A CMYK profile whose A-to-B table takes a simple ink model (light = (1 - ink) * (1 - black))
// in sRGB to Lab, with cyan and black at half strength: far enough from the naive model that a
// picture shows whether it was used.
inline Bytes CmykProfile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> int {
            const double k = 1.0 - 0.5 * in[3] / 65535.0;
            const double rgb[3] = {(1.0 - 0.5 * in[0] / 65535.0) * k, (1.0 - in[1] / 65535.0) * k,
                                   (1.0 - in[2] / 65535.0) * k};
            cmsCIELab value;
            cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &value, 1);
            cmsFloat2LabEncoded(out, &value);
            return 1;
        },
        toLab, 0);
    // A table alone cannot be stored: it goes between (identity) curves.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigAToB1Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return SaveProfile(profile);
}

// What lcms2 makes of one pixel through the profile (in: inFormat samples), as r, g, b.
inline std::array<int, 3> LcmsToSrgb(const Bytes& profile, cmsUInt32Number inFormat,
                                     const std::vector<uint8_t>& pixel) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), profile.size());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, inFormat, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    uint8_t rgb[3] = {};
    cmsDoTransform(t, pixel.data(), rgb, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace zorvik::test
