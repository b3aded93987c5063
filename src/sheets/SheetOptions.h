// SPDX-License-Identifier: MIT
#pragma once
// The whole option set of a sheet run as one plain value: sheet size, grid, spacing, labels,
// output, JPEG settings, colours and caption. The GUI reads it from its controls when a command
// starts; the CLI builds it from the settings file and its flags.
#include <array>
#include <string>

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Sampling.h"

namespace zorvik {

struct TSheetSize {
    const char* text;
    int width;
    int height;
};

// The six sheet sizes, in the order of the size list.
inline constexpr std::array<TSheetSize, 6> kSheetSizes{{
    {"640 x 480", 640, 480},
    {"800 x 600", 800, 600},
    {"1024 x 768", 1024, 768},
    {"1200 x 900", 1200, 900},
    {"1280 x 960", 1280, 960},
    {"1600 x 1200", 1600, 1200},
}};

// The size list's entry at index; an index outside the list gives the first entry, as the
// size list selects when it has no current entry.
const TSheetSize& SheetSizeAt(int index);

// Any other sheet size: each side within these bounds and the whole within kMaxSheetPixels.
inline constexpr int kMinSheetWidth = 320;
inline constexpr int kMinSheetHeight = 240;
inline constexpr int kMaxSheetSide = 16384;
inline constexpr long long kMaxSheetPixels = 1LL << 28;

// Why a sheet of width x height cannot be made ("" when it can).
std::string CustomSheetSizeProblem(long long width, long long height);

// The file format the sheets are written in.
enum class TSheetFormat { Jpeg, Png };

// The extension of a sheet file of that format (".jpg", ".png").
const char* SheetExtension(TSheetFormat format);
// Every format, so that a sheet number is free only when no format's file takes it.
inline constexpr std::array<TSheetFormat, 2> kSheetFormats{TSheetFormat::Jpeg, TSheetFormat::Png};

inline constexpr int kMinDiv = 2;
inline constexpr int kMaxDiv = 16;
inline constexpr int kMinSpace = 0;
inline constexpr int kMaxSpace = 3;
inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 100;

struct TSheetOptions {
    int sizeIndex = 0;  // index into kSheetSizes
    // A sheet size outside the list: both set (within CustomSheetSizeProblem's bounds) or both 0,
    // the size list's entry then giving the size.
    int customWidth = 0;
    int customHeight = 0;
    TSheetFormat sheetFormat = TSheetFormat::Jpeg;
    int divX = 8;              // columns, kMinDiv..kMaxDiv
    int divY = 6;              // rows, kMinDiv..kMaxDiv
    int space = 0;             // inset of each picture, kMinSpace..kMaxSpace
    bool showFileName = true;  // file-name label in each cell
    std::string prefix = "THUMB";
    bool autoPrefix = true;    // the list sets the prefix from the folder of added pictures
    std::string outputFolder;  // empty until the caller sets it (default: DefaultOutputFolder)
    bool makeHtml = false;
    int jpegQuality = 50;  // kMinQuality..kMaxQuality
    bool grayScale = false;
    TColor backgroundColor = clWhite;
    TColor nameBackColor = clWhite;  // box behind the file-name labels
    std::string captionText;         // empty: no caption
    Font captionFont = DefaultCaptionFont();
    bool captionTop = true;  // caption at the top edge, else at the bottom edge
    Font nameFont = DefaultLabelFont();
    // Pictures drawn by area averaging (a smaller decode where the format allows it); off, the
    // designed nearest rule (whole rows and columns dropped or repeated).
    bool smooth = true;
    // A file-name label wider than its cell is shortened in the middle ("IMG_2024…0042.jpg");
    // off, it runs on over the next cells, as designed.
    bool elideLabels = true;
    // File-name labels and the caption drawn over the pictures, as designed: each picture fitted
    // into its whole cell, the grid over the whole sheet. Off, each cell keeps a band for its
    // label under its picture and the caption has a band of its own (sheets/SheetLayout).
    bool overlayLabels = false;
    // The Susie plug-ins run in the program itself, as designed, instead of in sandboxed helper
    // processes. Read at start-up, before the plug-ins are loaded; kept in the settings file.
    bool pluginsInProcess = false;
    // Pictures shown as their files ask: turned upright by their Exif orientation, converted to
    // sRGB from their colour profile, their alpha channel composited over the background.
    bool autoOrient = true;
    bool colorManage = true;
    bool blendAlpha = true;
    // How the pictures are read, not stored in the settings file: threads that decode ahead of
    // the drawing (0: one per core) and the memory those reads may hold at once, in MiB.
    int jobs = 0;
    int memoryMiB = 256;

    // Brings every ranged value into its range: a size index outside 0..5 becomes 0, a custom
    // size that cannot be made is dropped (the size list's entry holds); grid counts, spacing
    // and quality are clamped.
    void Clamp();

    bool HasCustomSize() const { return customWidth > 0 && customHeight > 0; }
    // Of the custom size when there is one, else of the selected entry (sizeIndex must be in
    // range; call Clamp first).
    int SheetWidth() const;
    int SheetHeight() const;
    int CellsPerSheet() const { return divX * divY; }
    // Number of sheets for pictureCount pictures: rounded up, 0 for none.
    int PageCount(int pictureCount) const;

    friend bool operator==(const TSheetOptions&, const TSheetOptions&) = default;
};

// Number of sheets for pictureCount pictures on a divX x divY grid: rounded up, 0 for none.
int PageCount(int pictureCount, int divX, int divY);

// How the pictures of a sheet are shown: as the options ask, over the sheet's background.
TPictureLook PictureLook(const TSheetOptions& options);

}  // namespace zorvik
