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

TSheetLayout::TSheetLayout(const TLayoutParams& params) : params_(params) {
    params_.divX = std::max(params_.divX, 1);
    params_.divY = std::max(params_.divY, 1);
    params_.labelLines = std::max(params_.labelLines, 0);
    params_.labelLineHeight = std::max(params_.labelLineHeight, 0);
    params_.captionHeight = std::max(params_.captionHeight, 0);
    int captionBand = 0;
    if (!params_.overlay) {
        // However tall the caption's font, every row of cells keeps at least one pixel.
        captionBand =
            std::clamp(params_.captionHeight, 0, std::max(params_.sheetHeight - params_.divY, 0));
    }
    gridTop_ = params_.captionTop ? captionBand : 0;
    cellWidth_ = params_.sheetWidth / params_.divX;
    cellHeight_ = (params_.sheetHeight - captionBand) / params_.divY;
    pictureHeight_ = cellHeight_;
    if (!params_.overlay && params_.labelLines > 0) {
        // The picture ends where the label's box begins: the label's lines and the gap above
        // the cell's last row.
        const int band = params_.labelLines * params_.labelLineHeight + kLabelGap + 1;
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
    Rect r = zorvik::PictureRect(row, column, cellWidth_, cellHeight_, fitted, params_.space);
    r.top += gridTop_;
    r.bottom += gridTop_;
    return r;
}

Rect TSheetLayout::Label(int row, int column) const {
    return LabelBand(Cell(row, column), params_.labelLines, params_.labelLineHeight);
}

Rect LabelBand(const Rect& cell, int lines, int lineHeight) {
    const int bottom = cell.bottom - kLabelGap;
    return {cell.left, bottom - std::max(lines, 0) * std::max(lineHeight, 0), cell.right, bottom};
}

Rect TSheetLayout::Caption() const {
    const int height = params_.captionHeight;
    if (params_.captionTop) return {0, 0, params_.sheetWidth, height};
    return {0, params_.sheetHeight - height, params_.sheetWidth, params_.sheetHeight};
}

TSheetLayout SheetLayout(const TSheetOptions& options, int labelLines) {
    TSheetOptions o = options;
    o.Clamp();
    TLayoutParams params;
    params.sheetWidth = o.SheetWidth();
    params.sheetHeight = o.SheetHeight();
    params.divX = o.divX;
    params.divY = o.divY;
    params.space = o.space;
    if (o.showFileName) {
        params.labelLines = labelLines;
        // A label's height is its font's, whatever its text (ascent plus descent of the face).
        params.labelLineHeight = MeasureText(o.nameFont, "").cy;
    }
    if (!o.captionText.empty()) params.captionHeight = MeasureText(o.captionFont, o.captionText).cy;
    params.captionTop = o.captionTop;
    params.overlay = o.overlayLabels;
    return TSheetLayout(params);
}

}  // namespace zorvik
