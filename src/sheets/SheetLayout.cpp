// SPDX-License-Identifier: MIT
#include "sheets/SheetLayout.h"

#include <algorithm>

#include "platform/TextRenderer.h"
#include "sheets/SheetDrawing.h"

namespace zorvik {

namespace {

// Rows under a label's lines down to the cell's last row: the designed 2-pixel gap.
constexpr int kLabelGap = 2;

}  // namespace

TSheetLayout::TSheetLayout(const TLayoutSpec& spec) : spec_(spec) {
    spec_.divX = std::max(spec_.divX, 1);
    spec_.divY = std::max(spec_.divY, 1);
    spec_.labelLines = std::max(spec_.labelLines, 0);
    spec_.labelLineHeight = std::max(spec_.labelLineHeight, 0);
    spec_.captionHeight = std::max(spec_.captionHeight, 0);
    int captionBand = 0;
    if (!spec_.overlay) {
        // However tall the caption's font, every row of cells keeps at least one pixel.
        captionBand =
            std::clamp(spec_.captionHeight, 0, std::max(spec_.sheetHeight - spec_.divY, 0));
    }
    gridTop_ = spec_.captionTop ? captionBand : 0;
    cellWidth_ = spec_.sheetWidth / spec_.divX;
    cellHeight_ = (spec_.sheetHeight - captionBand) / spec_.divY;
    pictureHeight_ = cellHeight_;
    if (!spec_.overlay && spec_.labelLines > 0) {
        // The picture ends where the label's box begins: the label's lines and the gap above
        // the cell's last row.
        const int band = spec_.labelLines * spec_.labelLineHeight + kLabelGap + 1;
        pictureHeight_ = std::max(cellHeight_ - band, 0);
    }
}

Rect TSheetLayout::Cell(int row, int column) const {
    Rect cell = CellRect(row, column, cellWidth_, cellHeight_);
    cell.top += gridTop_;
    cell.bottom += gridTop_;
    return cell;
}

Rect TSheetLayout::PictureArea(int row, int column) const {
    const Rect cell = Cell(row, column);
    return {cell.left, cell.top, cell.left + cellWidth_, cell.top + pictureHeight_};
}

Rect TSheetLayout::PictureRect(int row, int column, const TFitBounds& fitted) const {
    Rect r = zorvik::PictureRect(row, column, cellWidth_, cellHeight_, fitted, spec_.space);
    r.top += gridTop_;
    r.bottom += gridTop_;
    return r;
}

Rect TSheetLayout::Label(int row, int column) const {
    return LabelBand(Cell(row, column), spec_.labelLines, spec_.labelLineHeight);
}

Rect LabelBand(const Rect& cell, int lines, int lineHeight) {
    const int bottom = cell.bottom - kLabelGap;
    return {cell.left, bottom - std::max(lines, 0) * std::max(lineHeight, 0), cell.right, bottom};
}

Rect TSheetLayout::Caption() const {
    const int height = spec_.captionHeight;
    if (spec_.captionTop) return {0, 0, spec_.sheetWidth, height};
    return {0, spec_.sheetHeight - height, spec_.sheetWidth, spec_.sheetHeight};
}

TSheetLayout SheetLayout(const TSheetOptions& options, int labelLines) {
    TSheetOptions o = options;
    o.Clamp();
    TLayoutSpec spec;
    spec.sheetWidth = o.SheetWidth();
    spec.sheetHeight = o.SheetHeight();
    spec.divX = o.divX;
    spec.divY = o.divY;
    spec.space = o.space;
    if (o.showFileName) {
        spec.labelLines = labelLines;
        // A label's height is its font's, whatever its text (ascent plus descent of the face).
        spec.labelLineHeight = MeasureText(o.nameFont, "").cy;
    }
    if (!o.captionText.empty()) spec.captionHeight = MeasureText(o.captionFont, o.captionText).cy;
    spec.captionTop = o.captionTop;
    spec.overlay = o.overlayLabels;
    return TSheetLayout(spec);
}

}  // namespace zorvik
