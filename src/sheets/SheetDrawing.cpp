// SPDX-License-Identifier: MIT
#include "sheets/SheetDrawing.h"

#include "platform/LabelElision.h"
#include "platform/Paths.h"

namespace zorvik {

Rect CellRect(int row, int column, int cellWidth, int cellHeight) {
    return {column * cellWidth, row * cellHeight, (column + 1) * cellWidth - 1,
            (row + 1) * cellHeight - 1};
}

Rect PictureRect(int row, int column, int cellWidth, int cellHeight, const TFitBounds& fitted,
                 int space) {
    const int left = column * cellWidth;
    const int top = row * cellHeight;
    return {left + fitted.left + space, top + fitted.top + space,
            left + fitted.left + fitted.width - 2 * space,
            top + fitted.top + fitted.height - 2 * space};
}

void DrawFileNameLabel(const std::string& fileName, Canvas& canvas, const Rect& cell,
                       TColor backColor, bool elide) {
    std::string text = ExtractFileName(fileName);
    // A name that fits keeps its text and place; one that does not is shortened to the cell.
    if (elide) text = ElideMiddle(text, cell.right - cell.left, canvas.font);
    const TextSize size = canvas.TextExtent(text);
    int x = cell.left + (cell.right - cell.left - size.cx) / 2;
    if (x < cell.left) x = cell.left;
    const int y = cell.bottom - size.cy - 2;
    canvas.brushColor = backColor;
    canvas.font.color = clBlack;
    canvas.TextOut(x, y, text);
}

void DrawCaption(Canvas& canvas, const std::string& text, const Font& font, bool top,
                 TColor boxColor) {
    canvas.font = font;
    const TextSize size = canvas.TextExtent(text);
    const int x = (canvas.Target().Width() - size.cx) / 2;
    const int y = top ? 0 : canvas.Target().Height() - size.cy;
    canvas.brushColor = boxColor;
    canvas.TextOut(x, y, text);
}

}  // namespace zorvik
