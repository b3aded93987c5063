#include "gui/ModalQuestions.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "gui/QtConvert.h"

namespace zorvik {

std::string InputBox(TModalQuestions& questions, const std::string& caption,
                     const std::string& prompt, const std::string& defaultText) {
    std::string value = defaultText;
    if (!questions.InputQuery(caption, prompt, value)) return defaultText;
    return value;
}

bool QtModalQuestions::ChooseColor(TColor& color) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), parent_);
    if (!chosen.isValid()) return false;
    color = FromQColor(chosen);
    return true;
}

bool QtModalQuestions::ChooseFont(Font& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), parent_);
    if (!ok) return false;
    // Qt's font dialog has no colour choice; the font keeps its colour.
    font = FromQFont(chosen, ToQColor(font.color), font);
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

int QtModalQuestions::ShowModal(QDialog& dialog) { return dialog.exec(); }

}  // namespace zorvik
