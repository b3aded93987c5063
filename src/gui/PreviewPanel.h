// SPDX-License-Identifier: MIT
#pragma once
// The preview pane: a lowered panel in the sheet background colour with the caption "Preview",
// and over it the paint box that draws the grid of cells (and nothing else).
#include <QFrame>
#include <functional>

#include "platform/Color.h"

namespace zorvik {

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
    // Draws on the box; the painter's pen is one pixel, solid, black.
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPreviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPreviewPanel(QWidget* parent);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    TPaintBox* PaintBox1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = clWhite;
};

}  // namespace zorvik
