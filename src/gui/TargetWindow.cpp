// SPDX-License-Identifier: MIT
#include "gui/TargetWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/BitmapImage.h"
#include "gui/ScreenPlace.h"

namespace zorvik {

// Keeps a sheet bitmap and shows it through a label in a scroll area, one screen unit per sheet
// pixel. SetSheetSize reshapes the bitmap and resizes the window to suit, while SetSheet replaces
// the picture and leaves the window's size alone. ShowOnScreen fits size and place before showing,
// then again through WhenFramed, as both depend on the frame's margins.
TTarget::TTarget(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Preview");
    ScrollArea = new QScrollArea(this);
    ScrollArea->setFrameShape(QFrame::NoFrame);
    Image1 = new QLabel;
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollArea->setWidget(Image1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollArea);
}

void TTarget::SetSheetSize(int width, int height) {
    sheet_.Reshape(24, width, height);
    Image1->setPixmap(QPixmap::fromImage(BitmapToQImage(sheet_)));
    Image1->setFixedSize(width, height);
    resize(ClientOnScreen());
}

QSize TTarget::ClientOnScreen() const {
    // Without a sheet the present size is kept. A 3000 x 800 sheet with 1918 x 1009 of room gives
    // 1918 x 800, each side being cut on its own.
    QSize client = sheet_.Empty() ? size() : QSize(sheet_.Width(), sheet_.Height());
    // The whole frame, title bar included, must fit the screen; the scroll bars show the rest.
    if (const QScreen* screen = ScreenOf()) {
        const QMargins frame = FrameMargins(this);
        const QSize room = screen->availableSize().shrunkBy(frame);
        client = client.boundedTo(room);
    }
    return client;
}

const QScreen* TTarget::ScreenOf() const {
    const QScreen* s = screen();
    return s ? s : QGuiApplication::primaryScreen();
}

void TTarget::ShowOnScreen() {
    FitOnScreen();
    show();
    // The frame used so far may be borrowed from the main window; with its own, fit again.
    WhenFramed(this, [this] { FitOnScreen(); });
}

void TTarget::FitOnScreen() {
    resize(ClientOnScreen());
    if (const QScreen* screen = ScreenOf()) {
        const QMargins frame = FrameMargins(this);
        // A window not yet shown has no frame in frameGeometry(), so the outer size is always the
        // client size plus the margins.
        const QRect outer =
            QRect(isVisible() ? frameGeometry().topLeft() : pos(), size().grownBy(frame));
        const QRect place = MoveInside(outer, screen->availableGeometry());
        // Moved only when it sticks out, so a place that already fits is kept.
        if (place.topLeft() != outer.topLeft()) MoveFrame(this, place.topLeft());
    }
}

void TTarget::SetSheet(const Bitmap& sheet) {
    sheet_.Assign(sheet);
    Image1->setPixmap(QPixmap::fromImage(BitmapToQImage(sheet_)));
    Image1->setFixedSize(sheet_.Width(), sheet_.Height());
}

}  // namespace zorvik
