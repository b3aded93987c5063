// SPDX-License-Identifier: MIT
#pragma once
// Fitting one picture into a cell-sized area with its aspect ratio kept (the thumbnail window's
// resize step).
namespace zorvik {

// The fitted rectangle, relative to the top-left of the area.
struct TFitBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TFitBounds&, const TFitBounds&) = default;
};

// Fits a pictureWidth x pictureHeight picture into an areaWidth x areaHeight area: the width is
// fitted when the picture is relatively wider (ratios compared in single precision), otherwise
// the height. Returns false and leaves bounds unchanged when the picture is empty (a width or
// height of 0); the caller then keeps the previous placement.
bool FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight,
                TFitBounds& bounds);

}  // namespace zorvik
