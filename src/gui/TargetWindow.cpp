#include "gui/TargetWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/BitmapImage.h"

namespace zorvik {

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
    QSize client(width, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableSize();
        client = client.boundedTo(room);
    }
    resize(client);
}

void TTarget::SetSheet(const Bitmap& sheet) {
    sheet_.Assign(sheet);
    Image1->setPixmap(QPixmap::fromImage(BitmapToQImage(sheet_)));
    Image1->setFixedSize(sheet_.Width(), sheet_.Height());
}

}  // namespace zorvik
