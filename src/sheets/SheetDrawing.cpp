// SPDX-License-Identifier: MIT
#include "sheets/SheetDrawing.h"

#include "platform/LabelElision.h"
#include "platform/Paths.h"

namespace zorvik {

// Computes cell and picture rectangles from grid positions and draws text centred in bands.
// Callers add any offset of the grid, and both text functions leave their font and brush changes
// on the canvas.
Rect CellRect(int row, int column, int cellWidth, int cellHeight) {
    return {column * cellWidth, row * cellHeight, (column + 1) * cellWidth - 1,
            (row + 1) * cellHeight - 1};
}

Rect PictureRect(int row, int column, int cellWidth, int cellHeight, const TFitBounds& fitted,
                 int space) {
    const int left = column * cellWidth;
    const int top = row * cellHeight;
    // Three spaces come off each dimension: fitted.left 0, width 80 and space 2 give edges 2 and
    // 76, 74 wide.
    return {left + fitted.left + space, top + fitted.top + space,
            left + fitted.left + fitted.width - 2 * space,
            top + fitted.top + fitted.height - 2 * space};
}

void DrawFileNameLabel(const std::string& fileName, Canvas& canvas, const Rect& label,
                       TColor backColor, bool elide) {
    std::string text = ExtractFileName(fileName);
    // A name that fits keeps its text and place; one that does not is shortened to the band.
    if (elide) text = ElideMiddle(text, label.right - label.left, canvas.font);
    const TextSize size = canvas.TextExtent(text);
    int x = label.left + (label.right - label.left - size.cx) / 2;
    // A 100-pixel name in an 80-pixel band would start 10 pixels left of it, over the neighbouring
    // cell.
    if (x < label.left) x = label.left;
    const int y = label.top;
    canvas.brushColor = backColor;
    canvas.font.color = clBlack;
    canvas.TextOut(x, y, text);
}

void DrawCaption(Canvas& canvas, const std::string& text, const Font& font, const Rect& band,
                 TColor boxColor) {
    // Set before measuring, since TextExtent depends on the canvas's current font.
    canvas.font = font;
    const TextSize size = canvas.TextExtent(text);
    const int x = band.left + (band.Width() - size.cx) / 2;
    canvas.brushColor = boxColor;
    canvas.TextOut(x, band.top, text);
}

}  // namespace zorvik
