// SPDX-License-Identifier: MIT
#include "picturelist/PreviewGeometry.h"

namespace zorvik {

TGridLines PreviewGridLines(int width, int height, int divX, int divY) {
    TGridLines lines;
    for (int i = 1; i < divX; ++i) lines.xs.push_back(i * width / divX);
    for (int j = 1; j < divY; ++j) lines.ys.push_back(j * height / divY);
    return lines;
}

TLabelPlace FileNameLabelPlace(int clientWidth, int clientHeight, int labelWidth, int labelHeight) {
    // C++ division truncates toward zero, as the centring needs for a label wider than the
    // window.
    return TLabelPlace{(clientWidth - labelWidth) / 2, clientHeight - labelHeight};
}

}  // namespace zorvik
