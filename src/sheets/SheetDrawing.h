// SPDX-License-Identifier: MIT
#pragma once
// The geometry and the drawing steps of one sheet.
#include <string>

#include "platform/Canvas.h"
#include "sheets/ThumbFit.h"

namespace zorvik {

// The cell at row, column: left = column * cellWidth, top = row * cellHeight, right and bottom
// one short of the next cell (as the page's map area has them).
Rect CellRect(int row, int column, int cellWidth, int cellHeight);
// Where the picture goes: the fitted rectangle moved into the cell, inset by space on the left
// and top and by twice space on the right and bottom.
Rect PictureRect(int row, int column, int cellWidth, int cellHeight, const TFitBounds& fitted,
                 int space);
// The bare name of fileName at the top of its label band (TSheetLayout::Label), centred on the
// band's width but never left of it, in black on an opaque box of backColor, in the canvas's
// current font. elide: a name wider than the band is shortened in its middle to fit
// (platform/LabelElision); otherwise it runs on to the right, over the next cells.
void DrawFileNameLabel(const std::string& fileName, Canvas& canvas, const Rect& label,
                       TColor backColor, bool elide = false);
// The caption at the top of its band (TSheetLayout::Caption), centred on the band's width (x not
// limited: a caption wider than the sheet is cut at both edges), in font (with its colour) on a
// box of boxColor.
void DrawCaption(Canvas& canvas, const std::string& text, const Font& font, const Rect& band,
                 TColor boxColor);

}  // namespace zorvik
