// SPDX-License-Identifier: MIT
#include "gui/ModalQuestions.h"

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "gui/CaptionFontDialog.h"
#include "gui/QtConvert.h"

namespace zorvik {

// Puts each question to the user through a Qt dialog opened over parent_, and does not return
// until the dialog is closed. Where an answer comes back through a reference argument, that
// argument is written only after the user accepts, so a cancel leaves the caller's value as it
// was. InputBox works on any TModalQuestions and turns a cancel into defaultText, so its caller
// cannot tell a cancel from a text accepted unchanged.
std::string InputBox(TModalQuestions& questions, const std::string& caption,
                     const std::string& prompt, const std::string& defaultText) {
    std::string value = defaultText;
    if (!questions.InputQuery(caption, prompt, value)) return defaultText;
    return value;
}

bool QtModalQuestions::ChooseColor(TColor& color) {
    // getColor has no separate result for Cancel: an invalid colour is the only sign of it.
    const QColor chosen = QColorDialog::getColor(ToQColor(color), parent_);
    if (!chosen.isValid()) return false;
    color = FromQColor(chosen);
    return true;
}

bool QtModalQuestions::ChooseFont(Font& font) {
    TCaptionFontDialog dialog(font, parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.ChosenFont();
    return true;
}

bool QtModalQuestions::InputQuery(const std::string& caption, const std::string& prompt,
                                  std::string& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, QStr(caption), QStr(prompt),
                                               QLineEdit::Normal, QStr(value), &ok);
    if (!ok) return false;
    value = StdStr(text);
    return true;
}

void QtModalQuestions::ShowMessage(const std::string& text) {
    QMessageBox::information(parent_, QApplication::applicationName(), QStr(text));
}

void QtModalQuestions::ShowWarning(const std::string& text, const std::string& caption) {
    QMessageBox::warning(parent_, QStr(caption), QStr(text));
}

bool QtModalQuestions::Confirm(const std::string& text, const std::string& caption) {
    // Yes is the default button, so Enter confirms; Escape counts as No and gives false.
    return QMessageBox::question(parent_, QStr(caption), QStr(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

int QtModalQuestions::ShowModal(QDialog& dialog) { return dialog.exec(); }

}  // namespace zorvik
