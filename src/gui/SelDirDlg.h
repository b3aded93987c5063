// SPDX-License-Identifier: MIT
#pragma once
// "Select Folder": picks the output folder, and can make a new folder on the way.
#include <QDialog>

class QAction;
class QMenu;
class QPushButton;

namespace zorvik {

class TFolderList;
class TModalQuestions;

class TDirSel : public QDialog {
    Q_OBJECT
public:
    TDirSel(TModalQuestions& questions, QWidget* parent = nullptr);

    // The chosen folder: "/" for the root, no trailing '/' otherwise.
    QString Directory() const;

    TFolderList* DirectoryListBox1;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"
    QMenu* PopupMenu1;
    QAction* MakeFolder1;
    QAction* HomeFolder1;

    void FormShow();
    void MakeFolder1Click();
    void PopupMenu1Popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TModalQuestions& questions_;
};

}  // namespace zorvik
