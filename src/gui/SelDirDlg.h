// SPDX-License-Identifier: MIT
#pragma once
// "Select Folder": picks the output folder, and can make a new folder on the way. Ok (and Enter)
// takes the highlighted folder, or the path typed or pasted into the path field above the list.
#include <QDialog>

class QAction;
class QLineEdit;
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

    // The opened folder's path; a path typed or pasted here ("~" for the home folder, a file://
    // URI, or relative to the opened folder) is what Ok takes.
    QLineEdit* PathEdit;
    TFolderList* DirectoryListBox1;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"
    QMenu* PopupMenu1;
    QAction* MakeFolder1;
    QAction* HomeFolder1;

    void FormShow();
    // Ok: opens the chosen folder and closes with the OK result; a path that is not a folder is
    // said, and the dialog stays.
    void Button1Click();
    void MakeFolder1Click();
    void PopupMenu1Popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TModalQuestions& questions_;
};

}  // namespace zorvik
