// SPDX-License-Identifier: MIT
#pragma once
// An up-down control: two small arrow buttons that step a position within a range and show it
// in a bound read-only edit; the Up and Down keys in that edit step too. No wrap. Clicked is raised
// after the position and edit changed.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zorvik {

class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(int minimum, int maximum, int position, QLineEdit* associate, QWidget* parent);

    int Position() const { return position_; }
    // Clamped into the range; the edit follows. Raises no Clicked.
    void SetPosition(int position);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // One step as a click on an arrow does: +1 or -1, then Clicked.
    void Step(int delta);

    QToolButton* UpButton;
    QToolButton* DownButton;

signals:
    void Clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int min_;
    int max_;
    int position_;
    QLineEdit* associate_;
};

}  // namespace zorvik
