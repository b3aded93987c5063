// SPDX-License-Identifier: MIT
#pragma once
// The caption font dialog: Qt's font chooser with a colour choice beside it (the caption is
// drawn in the font's colour, and Qt's own font dialog has none).
#include <QDialog>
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

    // The font as chosen so far: face, size, style and colour.
    Font ChosenFont() const;

    // Opens a colour dialog on a colour; true with the choice on OK. Qt's colour dialog by
    // default; tests answer it themselves.
    std::function<bool(TColor& color)> ChooseColor;

    QFontDialog* FontChooser;
    QPushButton* ColorButton;  // "Color..."
    QDialogButtonBox* Buttons;

private:
    void ColorButtonClick();
    void ShowColor();

    Font base_;
    TColor color_;
};

}  // namespace zorvik
