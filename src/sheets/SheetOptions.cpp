// SPDX-License-Identifier: MIT
#include "sheets/SheetOptions.h"

#include <algorithm>

namespace zorvik {

void TSheetOptions::Clamp() {
    if (sizeIndex < 0 || sizeIndex >= static_cast<int>(kSheetSizes.size())) sizeIndex = 0;
    // One side set alone, such as 800 x 0, also enters here: 0 is below kMinSheetHeight, so both
    // sides go back to 0 and HasCustomSize is false. 0 x 0 skips the check because it means the
    // size list decides.
    if ((customWidth != 0 || customHeight != 0) &&
        !CustomSheetSizeProblem(customWidth, customHeight).empty()) {
        customWidth = 0;
        customHeight = 0;
    }
    if (sheetFormat != TSheetFormat::Png) sheetFormat = TSheetFormat::Jpeg;
    divX = std::clamp(divX, kMinDiv, kMaxDiv);
    divY = std::clamp(divY, kMinDiv, kMaxDiv);
    space = std::clamp(space, kMinSpace, kMaxSpace);
    jpegQuality = std::clamp(jpegQuality, kMinQuality, kMaxQuality);
}

TPictureLook PictureLook(const TSheetOptions& options) {
    TPictureLook look;
    look.autoOrient = options.autoOrient;
    look.colorManage = options.colorManage;
    look.blendAlpha = options.blendAlpha;
    look.background = ColorToRGB(options.backgroundColor);
    return look;
}

const TSheetSize& SheetSizeAt(int index) {
    const bool inList = index >= 0 && index < static_cast<int>(kSheetSizes.size());
    return kSheetSizes[inList ? static_cast<size_t>(index) : 0];
}

std::string CustomSheetSizeProblem(long long width, long long height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < kMinSheetWidth || height < kMinSheetHeight || width > kMaxSheetSide ||
        height > kMaxSheetSide) {
        return "a sheet of " + size + " pixels is outside " + std::to_string(kMinSheetWidth) +
               " x " + std::to_string(kMinSheetHeight) + " to " + std::to_string(kMaxSheetSide) +
               " x " + std::to_string(kMaxSheetSide);
    }
    // The sides are bounded first, so this product is at most 16384 x 16384 = 2^28 and cannot
    // overflow. A sheet of exactly kMaxSheetPixels passes.
    if (width * height > kMaxSheetPixels) {
        return "a sheet of " + size + " pixels is larger than the limit of " +
               std::to_string(kMaxSheetPixels) + " pixels";
    }
    return "";
}

const char* SheetExtension(TSheetFormat format) {
    return format == TSheetFormat::Png ? ".png" : ".jpg";
}

int TSheetOptions::SheetWidth() const {
    if (HasCustomSize()) return customWidth;
    // Unlike SheetSizeAt, which falls back to the first entry, at() throws std::out_of_range for a
    // bad index.
    return kSheetSizes.at(static_cast<size_t>(sizeIndex)).width;
}

int TSheetOptions::SheetHeight() const {
    if (HasCustomSize()) return customHeight;
    return kSheetSizes.at(static_cast<size_t>(sizeIndex)).height;
}

int TSheetOptions::PageCount(int pictureCount) const {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return zorvik::PageCount(pictureCount, divX, divY);
}

int PageCount(int pictureCount, int divX, int divY) {
    const int cells = divX * divY;
    // A zero cell count must return here, before it becomes the divisor below.
    if (pictureCount <= 0 || cells <= 0) return 0;
    // Adding cells - 1 rounds up: on an 8 x 6 grid, 48 pictures give 95 / 48 = 1 sheet and 49 give
    // 96 / 48 = 2.
    return (pictureCount + cells - 1) / cells;
}

}  // namespace zorvik
