// SPDX-License-Identifier: MIT
#include "gui/CaptionFontDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtConvert.h"

namespace zorvik {

TCaptionFontDialog::TCaptionFontDialog(const Font& font, QWidget* parent)
    : QDialog(parent), base_(font), color_(font.color) {
    setWindowTitle("Caption Font");
    // Qt's font dialog as a plain widget inside this one, without its own buttons.
    FontChooser = new QFontDialog(ToQFont(font), this);
    FontChooser->setWindowFlags(Qt::Widget);
    FontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);

    ColorButton = new QPushButton("Color...", this);
    ColorButton->setAutoDefault(false);
    connect(ColorButton, &QPushButton::clicked, this, &TCaptionFontDialog::ColorButtonClick);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ColorButton);
    bottom->addStretch();
    bottom->addWidget(Buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontChooser);
    layout->addLayout(bottom);

    ChooseColor = [this](TColor& color) {
        const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
        if (!chosen.isValid()) return false;
        color = FromQColor(chosen);
        return true;
    };
    ShowColor();
}

Font TCaptionFontDialog::ChosenFont() const {
    return FromQFont(FontChooser->currentFont(), ToQColor(color_), base_);
}

void TCaptionFontDialog::ColorButtonClick() {
    TColor color = color_;
    if (ChooseColor && ChooseColor(color)) {
        color_ = color;
        ShowColor();
    }
}

void TCaptionFontDialog::ShowColor() {
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(color_));
    ColorButton->setIcon(QIcon(swatch));
}

}  // namespace zorvik
