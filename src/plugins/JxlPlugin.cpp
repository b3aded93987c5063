// SPDX-License-Identifier: MIT
// The JPEG XL plug-in over libjxl: the first frame (an animation's as shown), turned by the
// file's own orientation here, once (the host's tag reader does not read JPEG XL files). Alpha
// comes back straight; any bit depth is reduced to 8. Colours come back in sRGB: libjxl renders
// an XYB-coded picture in sRGB itself, other pictures are converted from their profile here.
#include <jxl/decode.h>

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

struct DecoderDeleter {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDeleter>;

bool IsJxl(const char*, std::span<const uint8_t> head) {
    const JxlSignature signature = JxlSignatureCheck(head.data(), head.size());
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

JxlColorEncoding Srgb(bool grey) {
    JxlColorEncoding c{};
    c.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
    c.white_point = JXL_WHITE_POINT_D65;
    c.primaries = JXL_PRIMARIES_SRGB;
    c.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    c.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    return c;
}

bool IsSrgb(const JxlColorEncoding& c) {
    return c.white_point == JXL_WHITE_POINT_D65 &&
           c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
           (c.color_space == JXL_COLOR_SPACE_GRAY || c.primaries == JXL_PRIMARIES_SRGB);
}

Decoder StartDecoder(std::span<const uint8_t> data, int events) {
    Decoder decoder(JxlDecoderCreate(nullptr));
    if (!decoder) throw std::bad_alloc();
    if (JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data.data(), data.size()) != JXL_DEC_SUCCESS)
        throw EInvalidGraphic("Bad JPEG XL file");
    JxlDecoderCloseInput(decoder.get());
    return decoder;
}

// The next event; the data are all there, so wanting more means they end too early.
JxlDecoderStatus Next(JxlDecoder* decoder) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
    if (status == JXL_DEC_ERROR) throw EInvalidGraphic("Bad JPEG XL data");
    if (status == JXL_DEC_NEED_MORE_INPUT) throw EInvalidGraphic("JPEG XL file cut short");
    return status;
}

// The basic information, its size checked before anything is allocated for the picture.
JxlBasicInfo BasicInfo(JxlDecoder* decoder) {
    JxlBasicInfo info{};
    if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS)
        throw EInvalidGraphic("Bad JPEG XL header");
    CheckSize(info.xsize, info.ysize);
    return info;
}

bool Turned(const JxlBasicInfo& info) { return info.orientation >= JXL_ORIENT_TRANSPOSE; }

PictureSize JxlSize(std::span<const uint8_t> data) {
    const Decoder decoder = StartDecoder(data, JXL_DEC_BASIC_INFO);
    while (Next(decoder.get()) != JXL_DEC_BASIC_INFO) {
    }
    const JxlBasicInfo info = BasicInfo(decoder.get());
    const int width = static_cast<int>(Turned(info) ? info.ysize : info.xsize);
    const int height = static_cast<int>(Turned(info) ? info.xsize : info.ysize);
    return {width, height, (info.num_color_channels == 1 ? 8 : 24) + (info.alpha_bits ? 8 : 0)};
}

// The profile of the decoded pixels when it is not sRGB, empty otherwise.
std::vector<uint8_t> DataProfile(JxlDecoder* decoder) {
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        IsSrgb(encoding))
        return {};
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > kMaxIccProfileBytes)
        return {};
    std::vector<uint8_t> icc(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(),
                                       size) != JXL_DEC_SUCCESS)
        return {};
    return icc;
}

Bitmap DecodeJxl(std::span<const uint8_t> data) {
    const Decoder decoder =
        StartDecoder(data, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
    JxlBasicInfo info{};
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> profile;
    bool haveInfo = false;
    for (;;) {
        const JxlDecoderStatus status = Next(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            info = BasicInfo(decoder.get());
            haveInfo = true;
            const bool grey = info.num_color_channels == 1;
            format.num_channels = (grey ? 1 : 3) + (info.alpha_bits != 0 ? 1 : 0);
        } else if (status == JXL_DEC_COLOR_ENCODING) {
            if (!haveInfo) throw EInvalidGraphic("Bad JPEG XL header");
            // Only a picture coded in XYB lets the decoder choose the colours it renders.
            if (info.uses_original_profile == JXL_FALSE) {
                const JxlColorEncoding srgb = Srgb(info.num_color_channels == 1);
                JxlDecoderSetPreferredColorProfile(decoder.get(), &srgb);
            }
            profile = DataProfile(decoder.get());
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            if (!haveInfo) throw EInvalidGraphic("Bad JPEG XL header");
            size_t size = 0;
            if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != size_t{info.xsize} * info.ysize * format.num_channels)
                throw EInvalidGraphic("Bad JPEG XL picture");
            pixels.resize(size);
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.data(), size) !=
                JXL_DEC_SUCCESS)
                throw EInvalidGraphic("Bad JPEG XL picture");
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break;  // the first frame is enough
        } else if (status == JXL_DEC_SUCCESS) {
            throw EInvalidGraphic("JPEG XL file without a picture");
        }
    }
    if (pixels.empty()) throw EInvalidGraphic("JPEG XL file without a picture");

    // The decoder has turned the picture by its orientation.
    const int width = static_cast<int>(Turned(info) ? info.ysize : info.xsize);
    const int height = static_cast<int>(Turned(info) ? info.xsize : info.ysize);
    const size_t channels = format.num_channels;
    Bitmap bitmap;
    if (channels == 1) {
        // Grey levels as a palette: a grey profile converts the palette.
        bitmap = Bitmap(width, height, 8);
        std::vector<RGBQuad> ramp(256);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            ramp[static_cast<size_t>(i)] = RGBQuad{v, v, v, 0};
        }
        bitmap.SetPalette(std::move(ramp));
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap.ScanLine(y), pixels.data() + static_cast<size_t>(y) * width,
                        static_cast<size_t>(width));
    } else if (channels == 2) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
            std::memset(&rgba[4 * i], pixels[2 * i], 3);
            rgba[4 * i + 3] = pixels[2 * i + 1];
        }
        bitmap = BitmapFromRgb(rgba.data(), static_cast<size_t>(width) * 4, width, height, true);
    } else {
        bitmap = BitmapFromRgb(pixels.data(), static_cast<size_t>(width) * channels, width, height,
                               channels == 4);
    }
    if (!profile.empty()) ConvertToSrgb(bitmap, profile);
    return bitmap;
}

}  // namespace

const Format kJxlFormat{"JPEG XL reader (first frame) over libjxl",
                        {{"*.jxl", "JPEG XL picture"}},
                        IsJxl,
                        JxlSize,
                        DecodeJxl};

}  // namespace zorvik::spi
