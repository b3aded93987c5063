// SPDX-License-Identifier: MIT
#include "gui/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace zorvik {

// Arrow clicks and the Up and Down keys of the bound edit all go through Step, which has
// SetPosition clamp the value and write it to the edit, then raises Clicked. The minimum must not
// exceed the maximum, as std::clamp requires, and the edit may be null.
TUpDown::TUpDown(int minimum, int maximum, int position, QLineEdit* associate, QWidget* parent)
    : QWidget(parent), min_(minimum), max_(maximum), position_(minimum), associate_(associate) {
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
    SetPosition(position);
    if (associate_) associate_->installEventFilter(this);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys in the bound edit step as the arrow buttons do.
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // The key is used up here, so the edit itself does not act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    if (associate_) associate_->setText(QString::number(position_));
}

void TUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
    DownButton->setGeometry(0, half, width(), height() - half);
}

void TUpDown::Step(int delta) {
    // At a limit the position stays, yet Clicked is still raised.
    SetPosition(position_ + delta);
    emit Clicked();
}

}  // namespace zorvik
