// SPDX-License-Identifier: MIT
#include "gui/VersionWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "gui/VersionPicture.h"

namespace zorvik {

// Lays out a fixed-size dialog by pixel positions: the drawn picture above a default button, so
// Enter accepts the dialog as a click does.
TVersion::TVersion(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Version Info");
    setFixedSize(320, 226);

    Image1 = new QLabel(this);
    // The size equals the picture's, so it shows whole and unscaled.
    Image1->setGeometry(8, 8, 299, 168);
    Image1->setPixmap(QPixmap::fromImage(MakeVersionPicture()));
    Image1->setToolTip(VersionText());

    Button1 = new QPushButton("Ok", this);
    Button1->setGeometry(16, 184, 289, 33);
    QFont big = Button1->font();
    big.setPixelSize(19);
    Button1->setFont(big);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zorvik
