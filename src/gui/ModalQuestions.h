// SPDX-License-Identifier: MIT
#pragma once
// Every modal question the windows ask goes through this interface, so that tests can answer
// it without running a modal event loop. QtModalQuestions asks the user with Qt's dialogs.
#include <string>

#include "platform/Color.h"
#include "platform/Font.h"

class QDialog;
class QWidget;

namespace zorvik {

class TModalQuestions {
public:
    virtual ~TModalQuestions() = default;
    // Colour dialog opened on color; true with the chosen colour on OK, false on Cancel.
    virtual bool ChooseColor(TColor& color) = 0;
    // Font dialog opened on font; true with the chosen font on OK, false (font kept) on Cancel.
    virtual bool ChooseFont(Font& font) = 0;
    // One-line input box opened on value; true with the entered text on OK, false on Cancel
    // (value untouched).
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
    // Message box with one line of text and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Warning box: a warning icon, the caption, one line of text and an OK button.
    virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
    // Question box with Yes and No buttons: true for Yes.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    // Shows a dialog modally and returns its result (QDialog::Accepted or Rejected).
    virtual int ShowModal(QDialog& dialog) = 0;
};

// The input box: the entered text on OK, defaultText on Cancel.
std::string InputBox(TModalQuestions& questions, const std::string& caption,
                     const std::string& prompt, const std::string& defaultText);

class QtModalQuestions : public TModalQuestions {
public:
    // parent: the window over which the dialogs open (may be null).
    explicit QtModalQuestions(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    bool ChooseColor(TColor& color) override;
    bool ChooseFont(Font& font) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    int ShowModal(QDialog& dialog) override;

private:
    QWidget* parent_;
};

}  // namespace zorvik
