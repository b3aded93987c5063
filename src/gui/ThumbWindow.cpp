// SPDX-License-Identifier: MIT
#include "gui/ThumbWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWindow>
#include <algorithm>

#include "gui/BitmapImage.h"
#include "gui/ScreenPlace.h"
#include "picturelist/PreviewGeometry.h"

namespace zorvik {

TThumb::TThumb(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Thumbnail");
    Panel1 = new QWidget(this);
    Image1 = new QLabel(Panel1);
    Image1->setScaledContents(true);
    Image1->setGeometry(0, 0, 104, 43);
    Image2 = new QLabel(Panel1);
    Image2->setGeometry(1, 1, 102, 41);
    Image2->hide();
    SetCellSize(104, 43);
    QApplication::instance()->installEventFilter(this);
}

TThumb::~TThumb() { QApplication::instance()->removeEventFilter(this); }

bool TThumb::eventFilter(QObject* watched, QEvent* event) {
    // While a modal window of the program is up, this window gives up staying on top, so that
    // it never covers the dialog's buttons and fields; it comes back on top afterwards.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w != this && w->isWindow() && (type == QEvent::Hide || w->isModal())) {
            const bool changed =
                type == QEvent::Show ? modals_.insert(w).second : modals_.erase(w) > 0;
            if (changed) StayOnTop(modals_.empty());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TThumb::PlaceFrameAt(QPoint p) {
    MoveFrame(this, p);
    // Once framed, the place is set once more if the window landed elsewhere (a frame position
    // given before the frame was known can be taken for the client area's).
    WhenFramed(this, [this, p] {
        if (frameGeometry().topLeft() != p) move(p);
    });
}

void TThumb::StayOnTop(bool onTop) {
    // Through the platform window, which changes the state without unmapping the window (a
    // widget's new flags would hide it and place it again).
    if (QWindow* handle = windowHandle()) handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool TThumb::StaysOnTop() const {
    const QWindow* handle = windowHandle();
    return handle ? handle->flags().testFlag(Qt::WindowStaysOnTopHint)
                  : windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TThumb::SetCellSize(int width, int height, int pictureHeight) {
    pictureHeight = std::clamp(pictureHeight, 0, height);
    const bool changed =
        width != cellWidth_ || height != cellHeight_ || pictureHeight != pictureHeight_;
    cellWidth_ = width;
    cellHeight_ = height;
    pictureHeight_ = pictureHeight;
    setFixedSize(width, height);
    Panel1->setGeometry(0, 0, width, height);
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

TFitBounds TThumb::Fitted() const {
    const QRect g = Image1->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void TThumb::SetImage1Bounds(const TFitBounds& b) {
    Image1->setGeometry(b.left, b.top, b.width, b.height);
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
    const TLabelPlace at =
        FileNameLabelPlace(cellWidth_, cellHeight_, Image2->width(), Image2->height());
    Image2->move(at.left, at.top);
}

void TThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (OnFormShow) OnFormShow();
}

}  // namespace zorvik
