// SPDX-License-Identifier: MIT
#pragma once
// Geometry of the preview pane's grid and of the thumbnail window's file-name label, so that the
// windows only draw.
#include <vector>

namespace zorvik {

// The grid of the preview pane (PaintBox1Paint): vertical lines at x = i*width/divX for
// i = 1..divX-1 running from y 0 to height, horizontal ones at y = j*height/divY for
// j = 1..divY-1 running from x 0 to width. No lines for a count below 2.
struct TGridLines {
    std::vector<int> xs;
    std::vector<int> ys;
};
TGridLines PreviewGridLines(int width, int height, int divX, int divY);

// The file-name label sits at the bottom of the thumbnail window, centred; a label wider than
// the window is cut evenly on both sides (left negative).
struct TLabelPlace {
    int left = 0;
    int top = 0;
};
TLabelPlace FileNameLabelPlace(int clientWidth, int clientHeight, int labelWidth, int labelHeight);

}  // namespace zorvik
