#include "gui/VersionPicture.h"

#include <QLinearGradient>
#include <QPainter>

#include "gui/VersionWindow.h"

namespace zorvik {

QImage MakeVersionPicture() {
    QImage image(299, 168, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    // A 5 x 2 grid of framed cells, each holding a made-up landscape, like a sheet would.
    const int cols = 5, rows = 2, cellW = 299 / cols, cellH = 104 / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QRect cell(c * cellW, r * cellH, cellW, cellH);
            const int hue = (c * 67 + r * 150) % 360;
            QLinearGradient sky(cell.topLeft(), cell.bottomLeft());
            sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
            sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 150));
            p.fillRect(cell.adjusted(3, 3, -3, -3), sky);
            p.setPen(Qt::black);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    p.setPen(Qt::black);
    QFont big("sans-serif");
    big.setPixelSize(22);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 106, 299, 32), Qt::AlignCenter, VersionText());
    QFont small("sans-serif");
    small.setPixelSize(11);
    p.setFont(small);
    p.drawText(QRect(0, 138, 299, 28), Qt::AlignCenter,
               "Contact sheets from your pictures\n(C) The Zorvik developers");
    return image;
}

}  // namespace zorvik
