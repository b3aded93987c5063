// SPDX-License-Identifier: MIT
#pragma once
// The caption font dialog: Qt's font chooser with a colour choice beside it (the caption is
// drawn in the font's colour, and Qt's own font dialog has none). It opens on the caption font
// as drawn; OK without a change gives that font back as it was. Return takes the font (OK) and
// Escape cancels, wherever the focus is.
#include <QDialog>
#include <QFont>
#include <functional>

#include "platform/Color.h"
#include "platform/Font.h"

class QDialogButtonBox;
class QFontDialog;
class QPushButton;

namespace zorvik {

class TCaptionFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCaptionFontDialog(const Font& font, QWidget* parent = nullptr);

    // The font as chosen so far: face, size, style and colour; the font the dialog opened on,
    // with the colour chosen, while the face, size and style are as they were.
    Font ChosenFont() const;

    // Opens a colour dialog on a colour; true with the choice on OK. Qt's colour dialog by
    // default; tests answer it themselves.
    std::function<bool(TColor& color)> ChooseColor;

    QFontDialog* FontChooser;
    QPushButton* ColorButton;  // "Color..."
    QDialogButtonBox* Buttons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ColorButtonClick();
    void ShowColor();

    Font base_;
    TColor color_;
    QFont opened_;  // the chooser's font when the dialog opened
};

}  // namespace zorvik
