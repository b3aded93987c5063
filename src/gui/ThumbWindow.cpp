// SPDX-License-Identifier: MIT
#include "gui/ThumbWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "gui/BitmapImage.h"
#include "gui/ScreenPlace.h"
#include "picturelist/PreviewGeometry.h"

namespace zorvik {

namespace {

// A cell of width x height shown at most a third of the screen wide and high, scaled down with
// its aspect ratio kept (never below one pixel).
QSize ShownCellSize(int width, int height, const QScreen* screen) {
    if (!screen || width <= 0 || height <= 0) return {std::max(width, 1), std::max(height, 1)};
    const QRect room = screen->availableGeometry();
    const double scale = std::min({1.0, room.width() / 3.0 / width, room.height() / 3.0 / height});
    return {std::max(1, static_cast<int>(std::floor(width * scale))),
            std::max(1, static_cast<int>(std::floor(height * scale)))};
}

}  // namespace

// A tool window with the main window as its parent: the window manager keeps it above the main
// window only (it is transient for it), not above other programs' windows or the sheet window.
TThumb::TThumb(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Thumbnail");
    Panel1 = new QWidget(this);
    Image1 = new QLabel(Panel1);
    Image1->setScaledContents(true);
    Image1->setGeometry(0, 0, 104, 43);
    Image2 = new QLabel(Panel1);
    Image2->setGeometry(1, 1, 102, 41);
    Image2->hide();
    SetCellSize(104, 43);
}

TThumb::~TThumb() = default;

void TThumb::PlaceFrameAt(QPoint p) {
    MoveFrame(this, p);
    // Once framed, the place is set once more if the window landed elsewhere (a frame position
    // given before the frame was known can be taken for the client area's).
    WhenFramed(this, [this, p] {
        if (frameGeometry().topLeft() != p) move(p);
    });
}

void TThumb::SetCellSize(int width, int height, int pictureHeight) {
    pictureHeight = std::clamp(pictureHeight, 0, height);
    const QSize shown = ShownCellSize(width, height, screen());
    const bool changed = width != cellWidth_ || height != cellHeight_ ||
                         pictureHeight != pictureHeight_ || shown != shown_;
    cellWidth_ = width;
    cellHeight_ = height;
    pictureHeight_ = pictureHeight;
    shown_ = shown;
    setFixedSize(shown);
    Panel1->setGeometry(0, 0, shown.width(), shown.height());
    // Qt sends no resize event to a hidden window; the fit runs on every change of the cell.
    if (changed || !isVisible()) FormResize();
}

void TThumb::PictureChanged() { Image1->setPixmap(QPixmap::fromImage(BitmapToQImage(picture_))); }

void TThumb::ShowPlaced(const Bitmap& picture, const TFitBounds& fitted) {
    picture_.Assign(picture);
    PictureChanged();
    if (!picture_.Empty()) SetImage1Bounds(fitted);
}

void TThumb::FormResize() {
    TFitBounds b = Fitted();
    if (picture_.Empty()) return;
    if (pictureHeight_ <= 0) {
        b = {};  // the label band takes the whole cell, as on the sheet
    } else if (!FitPicture(picture_.Width(), picture_.Height(), cellWidth_, pictureHeight_, b)) {
        return;
    }
    SetImage1Bounds(b);
    PlaceLabel();
}

TFitBounds TThumb::Fitted() const { return fitted_; }

void TThumb::SetImage1Bounds(const TFitBounds& b) {
    fitted_ = b;
    // The cell's rectangle at the scale the window shows the cell.
    const double sx = static_cast<double>(shown_.width()) / std::max(cellWidth_, 1);
    const double sy = static_cast<double>(shown_.height()) / std::max(cellHeight_, 1);
    const auto at = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
    const int left = at(b.left, sx);
    const int top = at(b.top, sy);
    Image1->setGeometry(left, top, at(b.left + b.width, sx) - left, at(b.top + b.height, sy) - top);
}

void TThumb::ShowLabel(const Bitmap& label) {
    Image2->setPixmap(QPixmap::fromImage(BitmapToQImage(label)));
    Image2->resize(label.Width(), label.Height());
    PlaceLabel();
    Image2->show();
    Image2->raise();
}

void TThumb::HideLabel() { Image2->hide(); }

void TThumb::PlaceLabel() {
    // At the bottom of the window as shown: the label keeps its own size, readable at any scale.
    const TLabelPlace at =
        FileNameLabelPlace(shown_.width(), shown_.height(), Image2->width(), Image2->height());
    Image2->move(at.left, at.top);
}

void TThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (OnFormShow) OnFormShow();
}

}  // namespace zorvik
