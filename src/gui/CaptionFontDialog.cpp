// SPDX-License-Identifier: MIT
#include "gui/CaptionFontDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtConvert.h"
#include "platform/TextRenderer.h"

namespace zorvik {

TCaptionFontDialog::TCaptionFontDialog(const Font& font, QWidget* parent)
    : QDialog(parent), base_(font), color_(font.color) {
    setWindowTitle("Caption Font");
    // A family the font database does not list (the default caption face is a name that the
    // sheets' text engine maps to an installed Japanese face) is shown as the face the sheets
    // draw, not as the chooser's first family; and in its plainest style of the caption's
    // weight and slant, not in the first style listed.
    QFont shown = ToQFont(font);
    if (!QFontDatabase::families().contains(shown.family())) {
        const QString drawn = QStr(ResolvedFontFamily(font));
        shown.setFamily(drawn.isEmpty() ? QFontInfo(shown).family() : drawn);
    }
    QString plainest;
    for (const QString& style : QFontDatabase::styles(shown.family())) {
        const bool bold = QFontDatabase::weight(shown.family(), style) >= QFont::DemiBold;
        if (bold == shown.bold() &&
            QFontDatabase::italic(shown.family(), style) == shown.italic() &&
            (plainest.isEmpty() || style.size() < plainest.size()))
            plainest = style;
    }
    if (!plainest.isEmpty()) shown.setStyleName(plainest);
    // Qt's font dialog as a plain widget inside this one, without its own buttons.
    FontChooser = new QFontDialog(shown, this);
    FontChooser->setWindowFlags(Qt::Widget);
    FontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    opened_ = FontChooser->currentFont();
    // The chooser is still a dialog: Return and Escape would close it alone, leaving this one
    // empty. They close this dialog instead, from any of its fields and lists (whose own filters
    // run after this one, installed later), and a chooser that closes itself all the same takes
    // this dialog with it.
    FontChooser->installEventFilter(this);
    for (QWidget* child : FontChooser->findChildren<QWidget*>()) child->installEventFilter(this);
    connect(FontChooser, &QDialog::finished, this, [this](int result) {
        FontChooser->setVisible(true);
        done(result);
    });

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
    const QFont current = FontChooser->currentFont();
    if (current == opened_) {
        Font unchanged = base_;
        unchanged.color = color_;
        return unchanged;
    }
    return FromQFont(current, ToQColor(color_), base_);
}

bool TCaptionFontDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    accept();
                    return true;
                case Qt::Key_Escape:
                    reject();
                    return true;
                default:
                    break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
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
