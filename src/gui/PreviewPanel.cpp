// SPDX-License-Identifier: MIT
#include "gui/PreviewPanel.h"

#include <QPainter>

#include "gui/QtConvert.h"

namespace zorvik {

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    if (OnPaint) OnPaint(p);
}

TPreviewPanel::TPreviewPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    PaintBox1 = new TPaintBox(this);
}

void TPreviewPanel::SetColor(TColor color) {
    color_ = color;
    update();
    PaintBox1->update();
}

void TPreviewPanel::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(color_));
        // The caption stays visible in the middle, under the grid the paint box draws.
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, "Preview");
    }
    QFrame::paintEvent(event);
}

}  // namespace zorvik
