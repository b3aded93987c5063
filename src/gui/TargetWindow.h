// SPDX-License-Identifier: MIT
#pragma once
// "Preview": the sheet bitmap shown at 1:1, scrolled when it is larger than the screen.
#include <QWidget>

#include "platform/Bitmap.h"

class QLabel;
class QScreen;
class QScrollArea;

namespace zorvik {

class TTarget : public QWidget {
    Q_OBJECT
public:
    explicit TTarget(QWidget* parent = nullptr);

    // The sheet bitmap, its image control and the client area become width x height (the
    // window no larger than the screen allows).
    void SetSheetSize(int width, int height);
    // The sheet bitmap (Image1's picture).
    const Bitmap& Sheet() const { return sheet_; }
    // Takes a drawn sheet and shows it.
    void SetSheet(const Bitmap& sheet);
    // Shows the window with its whole frame on the screen: no larger than the screen's free
    // area (the sheet scrolls inside) and moved onto it where it would stick out.
    void ShowOnScreen();

    QScrollArea* ScrollArea;
    QLabel* Image1;

private:
    void FitOnScreen();
    QSize ClientOnScreen() const;
    const QScreen* ScreenOf() const;

    Bitmap sheet_;
};

}  // namespace zorvik
