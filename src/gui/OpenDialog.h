// SPDX-License-Identifier: MIT
#pragma once
// "Select Picture": a folder list and the folder's pictures, filtered by a mask, several of
// which may be picked at once.
#include <QDialog>
#include <QStringList>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;

namespace zorvik {

class TFolderList;

class TOpenForm : public QDialog {
    Q_OBJECT
public:
    explicit TOpenForm(QWidget* parent = nullptr);

    // The current folder ("/" for the root, no trailing '/' otherwise). SetDirectory throws
    // EFileError for a folder that is not there.
    QString Directory() const;
    void SetDirectory(const QString& dir);
    // ";"-separated wildcard masks, matched without regard to case; refills the file list.
    void SetMask(const QString& mask);
    const QString& Mask() const { return mask_; }
    // The selected entries of the file list, bare names in list order.
    QStringList SelectedFiles() const;

    TFolderList* DirectoryListBox1;
    QListWidget* FileListBox1;
    QPushButton* SelectAll;
    QPushButton* OKbutton;
    QPushButton* Cancelbutton;
    QMenu* PopupMenu1;
    QAction* MovetoDatabaseFolder1;

    void FormShow();
    void SelectAllClick();
    void PopupMenu1Popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Refills the file list from disk; throws EFileError when the folder is gone.
    void FillFiles();

    QString mask_ = "*.jpg;*.jpeg;*.bmp;*.png";
};

}  // namespace zorvik
