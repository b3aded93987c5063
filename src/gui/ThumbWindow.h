// SPDX-License-Identifier: MIT
#pragma once
// "Thumbnail": an always-on-top tool window exactly one cell of the sheet in size, showing the
// current picture fitted into the cell with its aspect ratio kept, and its file-name label.
#include <QWidget>
#include <functional>
#include <set>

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

    // Whether the window stays on top now: always, except while a modal window is shown.
    bool StaysOnTop() const;

    // One cell of the sheet. The window is made that size; where the window manager keeps it
    // larger, the fit still uses this size. The picture is fitted into the cell's top
    // pictureHeight rows (the cell above its label band; the whole cell when not given).
    void SetCellSize(int width, int height, int pictureHeight);
    void SetCellSize(int width, int height) { SetCellSize(width, height, height); }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int PictureHeight() const { return pictureHeight_; }

    // The cell picture (Image1's picture).
    Bitmap& Picture() { return picture_; }
    // Shows Picture() again after it changed.
    void PictureChanged();
    // Shows picture at fitted bounds, as the engine placed it.
    void ShowPlaced(const Bitmap& picture, const TFitBounds& fitted);

    // The fit step: Image1 to the fitted rectangle of the picture in the cell, Image2 to the
    // bottom centre. An empty picture changes nothing.
    void FormResize();
    // Fitted rectangle of Image1, relative to the client area.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StayOnTop(bool onTop);
    void SetImage1Bounds(const TFitBounds& b);
    void PlaceLabel();

    Bitmap picture_;
    int cellWidth_ = 104;
    int cellHeight_ = 43;
    int pictureHeight_ = 43;
    std::set<const QWidget*> modals_;  // modal windows shown now
};

}  // namespace zorvik
