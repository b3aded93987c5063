// SPDX-License-Identifier: MIT
// The camera raw plug-in over libraw (DNG and the raw files of Canon, Nikon, Sony, Fujifilm,
// Olympus, Panasonic, Pentax and Samsung cameras, as far as libraw reads them). A contact sheet
// needs far fewer pixels than a sensor has, so the JPEG preview the camera embedded is used when
// it is large enough, else the raw data are developed at half size (each 2 x 2 block of the
// colour filter one pixel), white-balanced as shot, in sRGB. The plug-in interface tells a
// plug-in nothing of the cell, so "large enough" is measured against the largest cell any sheet
// has (800 x 600: 1600 x 1200 in a 2 x 2 grid): a preview of at least twice that on either side
// keeps every cell sharp. Either way the picture is turned upright here by the raw's own
// orientation; the host's tag reader leaves raw files alone, so it is turned once.
#include <libraw/libraw.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/CameraRawNames.h"
#include "platform/Errors.h"
#include "platform/Orientation.h"
#include "plugins/JpegFrame.h"
#include "plugins/PluginPixels.h"
#include "plugins/SpiPlugin.h"
#include "reading/JpegReader.h"

namespace zorvik::spi {

namespace {

// A preview is used when its upright width reaches this, or its upright height kPreviewHeight.
constexpr int kPreviewWidth = 1600;
constexpr int kPreviewHeight = 1200;
// ... and when its shape is the picture's: some cameras letterbox their previews.
constexpr double kShapeTolerance = 0.03;
// What libraw may allocate for one picture's raw data.
constexpr unsigned kMaxRawMemoryMiB = 1024;

struct ProcessedDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;

void Check(int code, const char* what) {
    if (code == LIBRAW_SUCCESS) return;
    if (code == LIBRAW_UNSUFFICIENT_MEMORY) throw std::bad_alloc();
    throw EInvalidGraphic(std::string(what) + ": " + libraw_strerror(code));
}

// libraw's flip (bit 0: mirrored, bit 1: upside down, bit 2: rows and columns swapped) as the
// Exif orientation of the same turn.
int OrientationOfFlip(int flip) {
    static constexpr int kOrientation[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return kOrientation[flip & 7];
}

// One raw file opened by libraw, and how it is shown: its preview or its half-size development.
class RawPicture {
public:
    // sizeOnly: only the size is wanted (libraw cannot develop the picture after that).
    RawPicture(std::span<const uint8_t> data, bool sizeOnly) : raw_(std::make_unique<LibRaw>()) {
        auto& params = raw_->imgdata.params;
        params.max_raw_memory_mb = kMaxRawMemoryMiB;
        params.half_size = 1;
        params.use_camera_wb = 1;
        params.output_color = 1;  // sRGB
        params.output_bps = 8;
        params.gamm[0] = 1 / 2.4;  // the sRGB curve
        params.gamm[1] = 12.92;
        // libraw only reads the buffer; its interface is not const.
        Check(raw_->open_buffer(const_cast<uint8_t*>(data.data()), data.size()), "Bad raw file");
        const auto& sizes = raw_->imgdata.sizes;
        CheckSize(sizes.raw_width, sizes.raw_height);
        CheckSize(sizes.width, sizes.height);
        orientation_ = OrientationOfFlip(sizes.flip);
        ChoosePreview();
        if (!usePreview_ && sizeOnly) {
            // The size of the development, turned by the flip.
            Check(raw_->adjust_sizes_info_only(), "Bad raw file");
            width_ = sizes.iwidth;
            height_ = sizes.iheight;
            CheckSize(width_, height_);
        }
    }

    // The size of the picture Decode gives (the host checks that they agree).
    int Width() const { return width_; }
    int Height() const { return height_; }

    Bitmap Decode() {
        Bitmap picture;
        if (usePreview_) {
            picture = Upright(ReadJpegMemory(preview_), orientation_);
        } else {
            Check(raw_->unpack(), "Bad raw data");
            Check(raw_->dcraw_process(), "Bad raw data");
            int code = LIBRAW_SUCCESS;
            const Processed image(raw_->dcraw_make_mem_image(&code));
            Check(code, "Bad raw data");
            if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 ||
                image->colors != 3)
                throw EInvalidGraphic("Raw picture in an unexpected layout");
            CheckSize(image->width, image->height);
            if (uint64_t{image->width} * image->height * 3 > image->data_size)
                throw EInvalidGraphic("Raw picture cut short");
            // libraw has turned the picture by its flip already.
            picture = BitmapFromRgb(image->data, size_t{image->width} * 3, image->width,
                                    image->height, false);
        }
        return picture;
    }

private:
    // Takes the embedded JPEG preview when it is large enough and of the picture's shape.
    void ChoosePreview() {
        const auto& thumbnail = raw_->imgdata.thumbnail;
        if (thumbnail.tlength == 0) return;
        // The preview's format is known once it is unpacked.
        if (raw_->unpack_thumb() != LIBRAW_SUCCESS || thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG ||
            thumbnail.thumb == nullptr || thumbnail.tlength == 0)
            return;
        const std::span<const uint8_t> jpeg(reinterpret_cast<const uint8_t*>(thumbnail.thumb),
                                            thumbnail.tlength);
        PictureSize size;
        try {
            size = JpegFrameSize(jpeg);
        } catch (const EInvalidGraphic&) {
            return;  // a broken preview: the raw data are developed instead
        }
        const bool swap = orientation_ >= 5;
        const int width = swap ? size.height : size.width;
        const int height = swap ? size.width : size.height;
        if (width < kPreviewWidth && height < kPreviewHeight) return;
        const auto& sizes = raw_->imgdata.sizes;
        const double shape = static_cast<double>(sizes.width) / sizes.height;
        const double previewShape = static_cast<double>(size.width) / size.height;
        if (std::abs(previewShape / shape - 1) > kShapeTolerance) return;
        usePreview_ = true;
        preview_.assign(jpeg.begin(), jpeg.end());
        width_ = width;
        height_ = height;
    }

    std::unique_ptr<LibRaw> raw_;
    int orientation_ = 1;
    bool usePreview_ = false;
    std::vector<uint8_t> preview_;
    int width_ = 0;
    int height_ = 0;
};

// Raw files are claimed by name (most are TIFF files inside, which the TIFF plug-in reads
// otherwise), and only when their start is one that libraw reads.
bool IsRaw(const char* fileName, std::span<const uint8_t> head) {
    if (!IsCameraRawName(fileName) || head.size() < 16) return false;
    const auto starts = [&](std::string_view magic, size_t at = 0) {
        return head.size() >= at + magic.size() &&
               std::string_view(reinterpret_cast<const char*>(head.data()) + at, magic.size()) ==
                   magic;
    };
    return starts("II*\0") || starts("MM\0*") ||                  // TIFF: DNG, CR2, NEF, ...
           starts("IIRO") || starts("IIRS") || starts("MMOR") ||  // ORF
           starts("IIU\0") ||                                     // RW2
           starts("FUJIFILM") ||                                  // RAF
           starts("ftypcrx ", 4);                                 // CR3
}

PictureSize RawSize(std::span<const uint8_t> data) {
    const RawPicture picture(data, true);
    return {picture.Width(), picture.Height(), 24};
}

Bitmap DecodeRaw(std::span<const uint8_t> data) {
    RawPicture picture(data, false);
    return picture.Decode();
}

}  // namespace

const Format kRawFormat{"Camera raw reader (preview or half size) over libraw",
                        {{kCameraRawMasks.data(), "Camera raw picture"}},
                        IsRaw,
                        RawSize,
                        DecodeRaw};

}  // namespace zorvik::spi
