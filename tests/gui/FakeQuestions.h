// SPDX-License-Identifier: MIT
#pragma once
// Answers the windows' modal questions from the test, without a modal loop.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/ModalQuestions.h"

namespace zorvik::test {

class FakeQuestions : public TModalQuestions {
public:
    // Answers: nullopt means the user cancels.
    std::optional<TColor> colorAnswer;
    std::optional<Font> fontAnswer;
    std::optional<std::string> inputAnswer;
    bool confirmAnswer = false;  // No
    // Runs while a dialog is "modal": it is shown, and the script may click its buttons. A
    // dialog still open afterwards is cancelled.
    std::function<void(QDialog&)> onModal;

    // What was asked.
    std::vector<TColor> colorsOffered;
    std::vector<std::string> inputCaptions;
    std::vector<std::string> inputInitial;
    std::vector<std::string> messages;
    std::vector<std::string> warnings;       // caption|text
    std::vector<std::string> confirmations;  // caption|text
    std::vector<QDialog*> dialogsShown;

    bool ChooseColor(TColor& color) override {
        colorsOffered.push_back(color);
        if (!colorAnswer) return false;
        color = *colorAnswer;
        return true;
    }
    bool ChooseFont(Font& font) override {
        if (!fontAnswer) return false;
        font = *fontAnswer;
        return true;
    }
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override {
        inputCaptions.push_back(caption + "|" + prompt);
        inputInitial.push_back(value);
        if (!inputAnswer) return false;
        value = *inputAnswer;
        return true;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowWarning(const std::string& text, const std::string& caption) override {
        warnings.push_back(caption + "|" + text);
    }
    bool Confirm(const std::string& text, const std::string& caption) override {
        confirmations.push_back(caption + "|" + text);
        return confirmAnswer;
    }
    int ShowModal(QDialog& dialog) override {
        dialogsShown.push_back(&dialog);
        dialog.setResult(QDialog::Rejected);
        // Modal while shown, as exec() makes it.
        const bool wasModal = dialog.testAttribute(Qt::WA_ShowModal);
        dialog.setAttribute(Qt::WA_ShowModal, true);
        dialog.show();
        if (onModal) onModal(dialog);
        if (dialog.isVisible()) dialog.reject();
        dialog.setAttribute(Qt::WA_ShowModal, wasModal);
        return dialog.result();
    }
};

}  // namespace zorvik::test

#include <QString>
#include <QStringList>
#include <ostream>
// Readable Qt strings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l) *os << " \"" << s.toStdString() << '"';
    *os << " }";
}
