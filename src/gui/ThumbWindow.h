// SPDX-License-Identifier: MIT
#pragma once
// "Thumbnail": a tool window of the main window (kept above it, never above other programs or
// the sheet window) showing the current picture fitted into one cell of the sheet with its
// aspect ratio kept, and its file-name label. The window is one cell in size, scaled down to a
// third of the screen where a cell is larger; the fit is always that of the cell.
#include <QSize>
#include <QWidget>
#include <functional>

#include "platform/Bitmap.h"
#include "sheets/ThumbFit.h"

class QLabel;

namespace zorvik {

class TThumb : public QWidget {
    Q_OBJECT
public:
    explicit TThumb(QWidget* parent = nullptr);
    ~TThumb() override;
    TThumb(const TThumb&) = delete;
    TThumb& operator=(const TThumb&) = delete;

    // Puts the window's frame at p (screen). When the window manager frames the window later
    // and it lands elsewhere, the place is set once more.
    void PlaceFrameAt(QPoint p);

    // The fit area: one cell. The window is made that size, or scaled down (aspect kept) to a
    // third of its screen's width and height; where the window manager keeps it larger, the fit
    // still uses the cell. The picture is fitted into the cell's top pictureHeight rows (the cell
    // above its label band; the whole cell when not given).
    void SetCellSize(int width, int height, int pictureHeight);
    void SetCellSize(int width, int height) { SetCellSize(width, height, height); }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int PictureHeight() const { return pictureHeight_; }
    // The client size the window shows the cell at.
    QSize ShownSize() const { return shown_; }

    // The cell picture (Image1's picture).
    Bitmap& Picture() { return picture_; }
    // Shows Picture() again after it changed.
    void PictureChanged();
    // Shows picture at fitted bounds, as the engine placed it.
    void ShowPlaced(const Bitmap& picture, const TFitBounds& fitted);

    // The fit step: Image1 to the fitted rectangle of the picture in the cell, Image2 to the
    // bottom centre. An empty picture changes nothing.
    void FormResize();
    // The fitted rectangle in the cell (Image1 shows it scaled with the window).
    TFitBounds Fitted() const;

    // The file-name label: a picture of text on its background colour.
    void ShowLabel(const Bitmap& label);
    void HideLabel();

    QWidget* Panel1;
    QLabel* Image1;
    QLabel* Image2;

    // Called by showEvent (places the window; the main window sets it).
    std::function<void()> OnFormShow;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetImage1Bounds(const TFitBounds& b);
    void PlaceLabel();

    Bitmap picture_;
    int cellWidth_ = 104;
    int cellHeight_ = 43;
    int pictureHeight_ = 43;
    QSize shown_{104, 43};
    TFitBounds fitted_{0, 0, 104, 43};
};

}  // namespace zorvik
