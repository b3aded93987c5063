// SPDX-License-Identifier: MIT
#include "gui/VersionPicture.h"

#include <QPainter>

#include "gui/BitmapImage.h"
#include "platform/Canvas.h"
#include "sheets/SheetDrawing.h"
#include "sheets/ThumbFit.h"

namespace zorvik {

namespace {

// A made-up landscape: a sky gradient over a band of ground, its colours chosen by seed.
Bitmap SamplePicture(int width, int height, int seed) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        const bool ground = y > height * 2 / 3;
        for (int x = 0; x < width; ++x) {
            const int t = 255 * y / height;
            row[3 * x] = static_cast<uint8_t>(ground ? 40 + seed * 20 % 80 : 255 - t / 3);
            row[3 * x + 1] = static_cast<uint8_t>(ground ? 120 + seed * 30 % 100 : 120 + t / 2);
            row[3 * x + 2] = static_cast<uint8_t>(ground ? 60 : (seed * 50 + t) % 256);
        }
    }
    return picture;
}

}  // namespace

QString VersionText() { return QStringLiteral("Zorvik " ZORVIK_VERSION); }

QImage MakeVersionPicture() {
    // The top of the picture is a small contact sheet, laid out and drawn with the sheet
    // engine's own steps: framed cells, pictures fitted with their aspect ratio kept.
    const int cols = 5, rows = 2, cellW = 299 / cols, cellH = 104 / rows;
    Bitmap sheet(299, 104);
    Canvas canvas(sheet);
    canvas.brushColor = clWhite;
    canvas.FillRect({0, 0, sheet.Width(), sheet.Height()});
    const int shapes[][2] = {{64, 48}, {48, 64}, {80, 45}, {64, 64}, {60, 40}};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int seed = r * cols + c;
            const Bitmap picture = SamplePicture(shapes[seed % 5][0], shapes[seed % 5][1], seed);
            TFitBounds fitted;
            FitPicture(picture.Width(), picture.Height(), cellW, cellH, fitted);
            canvas.brushColor = clBlack;
            canvas.FrameRect(CellRect(r, c, cellW, cellH));
            canvas.StretchDraw(PictureRect(r, c, cellW, cellH, fitted, 2), picture);
        }
    }

    QImage image(299, 168, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, BitmapToQImage(sheet));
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
