// SPDX-License-Identifier: MIT
#pragma once
// "Output done !": the folder of a Make run and the sheet files it wrote, and under them the
// pictures the run could not read, each with its reason.
#include <QDialog>
#include <functional>

#include "platform/StringList.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zorvik {

class Tdonewin : public QDialog {
    Q_OBJECT
public:
    // Opens a file with the desktop's program for it; true when something opened.
    using FileOpener = std::function<bool(const QString& file)>;

    explicit Tdonewin(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* FolderEdit;
    QLabel* Label2;
    QListWidget* ListBox1;
    QPushButton* OKButton1;
    // The pictures not read, one "NAME: REASON" line each: text to scroll, select and copy.
    // Hidden, with the window at its designed size, when every picture was read.
    QLabel* NotReadLabel;
    QPlainTextEdit* NotReadList;

    // Shows lines under the sheets (the window grows to hold them), or hides the list when
    // there are none.
    void SetNotRead(const StringList& lines);

    // The double-click on a line: opens folder + "/" + line, silently doing nothing when no
    // line is current or the file is not there (a "... failed" line).
    void ListBox1Click();

    // The desktop (QDesktopServices) by default; tests put a recorder here.
    FileOpener opener;

    void setVisible(bool visible) override;
};

}  // namespace zorvik
