// SPDX-License-Identifier: MIT
#pragma once
// Where everything on a sheet goes: the grid of equal cells, in each cell the area its picture
// is fitted into and the band of its file-name label, and the caption's band. The sheet drawing
// (Make and View Only), the page's image map and the thumbnail window's size all take their
// rectangles from here, so that they agree.
//
// By default the labels and the caption get room of their own: each cell keeps a band at its
// bottom for its label (the label's lines plus the 2-pixel gap under them) and its picture is
// fitted into the rest; a caption takes a band at the top or bottom of the sheet and the grid is
// laid out in what is left, so no cell lies under it. Overlaid, as designed, each picture is
// fitted into its whole cell, the grid covers the whole sheet, and the labels and the caption
// are drawn over the pictures. With no labels and no caption both are the same.
#include "platform/Geometry.h"
#include "sheets/SheetOptions.h"
#include "sheets/ThumbFit.h"

namespace zorvik {

// What the layout depends on: the sheet, the grid, and how tall the labels and the caption are.
struct TLayoutParams {
    int sheetWidth = 640;
    int sheetHeight = 480;
    int divX = 8;
    int divY = 6;
    int space = 0;            // inset of each picture in its fitted rectangle
    int labelLines = 0;       // lines of each cell's label; 0 for no labels
    int labelLineHeight = 0;  // pixel height of one label line
    int captionHeight = 0;    // pixel height of the caption; 0 for no caption
    bool captionTop = true;   // the caption at the top edge, else at the bottom edge
    bool overlay = false;     // labels and caption over the pictures (the designed layout)
};

class TSheetLayout {
public:
    // The sizes must be positive and divX, divY at least 1 (TSheetOptions::Clamp holds them so).
    explicit TSheetLayout(const TLayoutParams& params);

    const TLayoutParams& Params() const { return params_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // The size of the area a picture is fitted into: the whole cell, or the cell above its
    // label band (0 high when the band takes the whole cell).
    int PictureAreaWidth() const { return cellWidth_; }
    int PictureAreaHeight() const { return pictureHeight_; }

    // The cell at row, column as the page's map area and the frame take it: left and top its
    // first column and row, right and bottom its last (the frame, drawn along the inside of a
    // rectangle with exclusive edges, therefore leaves the cell's last column and row alone).
    Rect Cell(int row, int column) const;
    // The area the cell's picture is fitted into (exclusive edges), at the cell's top-left.
    Rect PictureArea(int row, int column) const;
    // Where the cell's picture is drawn: the rectangle fitted in its area moved into place and
    // inset by the space on the left and top and by twice the space on the right and bottom.
    Rect PictureRect(int row, int column, const TFitBounds& fitted) const;
    // The band the label's lines are drawn in (exclusive edges): as wide as the cell's map
    // area, its bottom 2 pixels above the cell's last row. Empty when there are no labels.
    Rect Label(int row, int column) const;
    // The caption's box rows across the whole sheet (exclusive edges): from the top edge, or
    // ending at the bottom edge. Empty when there is no caption.
    Rect Caption() const;

private:
    TLayoutParams params_;
    int gridTop_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int pictureHeight_ = 0;
};

// The band of a label of lines lines, each lineHeight high, in cell (a cell as
// TSheetLayout::Cell has it): as wide as the cell, its bottom 2 pixels above the cell's last row.
Rect LabelBand(const Rect& cell, int lines, int lineHeight);

// The layout of the sheets of options (clamped here), with labelLines lines to each label when
// labels are shown: the label lines measured in the label font, the caption in its font.
TSheetLayout SheetLayout(const TSheetOptions& options, int labelLines = 1);

}  // namespace zorvik
