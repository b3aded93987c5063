// SPDX-License-Identifier: MIT
// Colour management: pictures tagged with an ICC profile come out in sRGB as lcms2 itself
// converts them (within one level); untagged pictures and broken profiles leave them as they are.
#include "platform/ColorProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zorvik {
namespace {

// Takes ownership of the profile and closes it, so callers hand over a newly created handle and
// must not use it afterwards. The first call, with a null buffer, only reports the size; the
// second fills a buffer of that size.
std::vector<uint8_t> Save(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Frees the curve it is given, so each caller builds one just for this call. The same pointer
// stands for red, green and blue, yet it is freed once, and only after the profile has been turned
// into bytes.
std::vector<uint8_t> RgbProfile(cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
    cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    std::vector<uint8_t> bytes = Save(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

std::vector<uint8_t> AdobeRgb() {
    // The gamma 563/256 is 2.19921875, not a round 2.2.
    return RgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                      cmsBuildGamma(nullptr, 563.0 / 256.0));
}

std::vector<uint8_t> DisplayP3() {
    // The order is gamma, a, b, c, d for lcms2's curve type 4: (a*x + b)^gamma from d upwards and
    // c*x below it. An input of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                      cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

// What lcms2 makes of one RGB colour from profile to sRGB, perceptual.
std::array<uint8_t, 3> Lcms(const std::vector<uint8_t>& profile, std::array<uint8_t, 3> rgb) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), profile.size());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Both sides are in R, G, B byte order, while the bitmaps hold B, G, R; the tests swap the
    // channels before they compare.
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::array<uint8_t, 3> out{};
    cmsDoTransform(t, rgb.data(), out.data(), 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    return out;
}

// Three strong colours and a neutral grey, in R, G, B order. Their number also sets the width of
// the swatch picture.
const std::array<std::array<uint8_t, 3>, 4> kColors{
    {{220, 30, 30}, {30, 200, 40}, {20, 40, 230}, {128, 128, 128}}};

// One row with a pixel per colour, at 24 or 32 bits only, as the step and the three channel bytes
// assume whole-byte channels.
Bitmap Swatches(int bits) {
    Bitmap b(static_cast<int>(kColors.size()), 1, bits);
    const int step = bits / 8;
    for (size_t i = 0; i < kColors.size(); ++i) {
        uint8_t* p = b.ScanLine(0) + i * step;
        p[0] = kColors[i][2];
        p[1] = kColors[i][1];
        p[2] = kColors[i][0];
        // The alphas are 0, 10, 20 and 30, different in each pixel, so a lost or overwritten one
        // shows up.
        if (bits == 32) p[3] = static_cast<uint8_t>(10 * i);
    }
    return b;
}

struct ProfileCase {
    const char* name;
    // A function instead of the bytes, so that the profile is built when the test runs and not
    // while the cases are being registered.
    std::vector<uint8_t> (*profile)();
    bool changes;  // whether the colours move noticeably
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ConvertToSrgbTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(ConvertToSrgbTest, PixelsAsLcmsConvertsThem) {
    const std::vector<uint8_t> profile = GetParam().profile();
    for (int bits : {24, 32}) {
        // The conversion works in place, so each depth starts from new swatches.
        Bitmap picture = Swatches(bits);
        ASSERT_TRUE(ConvertToSrgb(picture, profile));
        bool moved = false;
        for (size_t i = 0; i < kColors.size(); ++i) {
            const std::array<uint8_t, 3> want = Lcms(profile, kColors[i]);
            const uint8_t* p = picture.ScanLine(0) + i * (bits / 8);
            const int got[3] = {p[2], p[1], p[0]};
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(got[k], want[k], 1) << bits << " bits, colour " << i << ", " << k;
                // The limit of 3 lies above the tolerance of 1 allowed for rounding, so the sRGB
                // profile, which should change nothing, does not count as a move.
                if (std::abs(got[k] - kColors[i][k]) > 3) moved = true;
            }
            if (bits == 32) {
                EXPECT_EQ(p[3], 10 * i);  // alpha untouched
            }
        }
        EXPECT_EQ(moved, GetParam().changes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ConvertToSrgbTest,
    testing::Values(ProfileCase{"sRGB", [] { return Save(cmsCreate_sRGBProfile()); }, false},
                    ProfileCase{"AdobeRGB", AdobeRgb, true},
                    ProfileCase{"DisplayP3", DisplayP3, true}),
    [](const testing::TestParamInfo<ProfileCase>& p) { return std::string(p.param.name); });

TEST(ConvertToSrgb, AdobeRedIsMoreSaturatedInSrgb) {
    Bitmap picture = Swatches(24);
    ASSERT_TRUE(ConvertToSrgb(picture, AdobeRgb()));
    const uint8_t* red = picture.ScanLine(0);
    EXPECT_GT(red[2], 220);  // red
    EXPECT_LT(red[1], 30);   // green
}

TEST(ConvertToSrgb, PalettePicturesConvertTheirPalette) {
    Bitmap picture(2, 1, 8);
    // RGBQuad lists blue first, so the first entry is red 220, green 30, blue 30, the same colour
    // that goes to Lcms below.
    picture.SetPalette({RGBQuad{30, 30, 220, 0}, RGBQuad{7, 7, 7, 0}});
    ASSERT_TRUE(ConvertToSrgb(picture, AdobeRgb()));
    const std::array<uint8_t, 3> want = Lcms(AdobeRgb(), {220, 30, 30});
    EXPECT_NEAR(picture.Palette()[0].red, want[0], 1);
    EXPECT_NEAR(picture.Palette()[0].green, want[1], 1);

    Bitmap grey(2, 1, 8);
    std::vector<RGBQuad> ramp;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        ramp.push_back(RGBQuad{v, v, v, 0});
    }
    grey.SetPalette(ramp);
    // With gamma 1.0 level 128 means 128/255, about 0.502 of full light, which sRGB's curve
    // encodes as roughly 188. The limit of 170 leaves room for rounding but fails if the palette
    // stays at 128.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.0);
    const std::vector<uint8_t> linearGrey = Save(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    ASSERT_TRUE(ConvertToSrgb(grey, linearGrey));
    // Linear light 50 % is brighter than level 128 in sRGB's curve.
    EXPECT_GT(grey.Palette()[128].red, 170);
    EXPECT_EQ(grey.Palette()[128].red, grey.Palette()[128].green);
}

TEST(ConvertToSrgb, UntaggedBrokenOrMismatchedProfilesLeaveThePicture) {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    const std::vector<uint8_t> grey = Save(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    std::vector<uint8_t> cut = AdobeRgb();
    // The first half survives, so the data starts like a real profile and ends too early.
    cut.resize(cut.size() / 2);
    const struct {
        const char* name;
        std::vector<uint8_t> profile;
    } cases[] = {
        {"no profile", {}},
        {"garbage", std::vector<uint8_t>(200, 0x5A)},
        {"cut short", cut},
        {"grey profile on RGB pixels", grey},
    };
    for (const auto& c : cases) {
        Bitmap picture = Swatches(24);
        // A second, untouched copy to compare with: a refused profile must leave every byte as it
        // was, not just return false.
        const Bitmap before = Swatches(24);
        EXPECT_FALSE(ConvertToSrgb(picture, c.profile)) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(picture.Bits(), picture.Bits() + picture.ByteSize()),
                  std::vector<uint8_t>(before.Bits(), before.Bits() + before.ByteSize()))
            << c.name;
    }
}

}  // namespace
}  // namespace zorvik
