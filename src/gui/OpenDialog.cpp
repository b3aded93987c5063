// SPDX-License-Identifier: MIT
#include "gui/OpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "gui/FolderList.h"
#include "gui/QtConvert.h"
#include "platform/Errors.h"

namespace zorvik {

// Lets the user pick pictures from one folder, with FillFiles rebuilding the file list from the
// folder list's directory and mask_. Construction, a folder change, a new mask and showing the
// dialog all lead to FillFiles, which throws EFileError when the folder is gone. The callers
// differ in how they take that: SetDirectory passes it on, FormShow falls back to the root, and
// the others leave the list empty. The selection lives only in FileListBox1, so a refill drops it
// and SelectedFiles must be read before the next one.
TOpenForm::TOpenForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Picture");
    setFixedSize(362, 252);

    DirectoryListBox1 = new TFolderList(this);
    DirectoryListBox1->setGeometry(8, 8, 145, 161);

    FileListBox1 = new QListWidget(this);
    FileListBox1->setGeometry(160, 8, 192, 233);
    // SelectAllClick and SelectedFiles rely on several rows being selectable together.
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    SelectAll = new QPushButton("Select All =>", this);
    SelectAll->setGeometry(72, 176, 83, 25);
    // Buttons in a dialog are auto-default, and one with the focus would take Enter over from Ok.
    SelectAll->setAutoDefault(false);
    connect(SelectAll, &QPushButton::clicked, this, &TOpenForm::SelectAllClick);

    OKbutton = new QPushButton("Ok", this);
    OKbutton->setGeometry(16, 216, 57, 25);
    OKbutton->setDefault(true);
    connect(OKbutton, &QPushButton::clicked, this, &QDialog::accept);

    // QDialog answers Escape with reject(), the Cancel result.
    Cancelbutton = new QPushButton("Cancel", this);
    Cancelbutton->setGeometry(88, 216, 57, 25);
    Cancelbutton->setAutoDefault(false);
    connect(Cancelbutton, &QPushButton::clicked, this, &QDialog::reject);

    PopupMenu1 = new QMenu(this);
    MovetoDatabaseFolder1 = PopupMenu1->addAction("Move to Database Folder");
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TOpenForm::PopupMenu1Popup);
    PopupMenu1Popup();
    for (QWidget* list :
         {static_cast<QWidget*>(DirectoryListBox1), static_cast<QWidget*>(FileListBox1)}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { PopupMenu1->popup(list->mapToGlobal(pos)); });
    }

    connect(DirectoryListBox1, &TFolderList::DirectoryChanged, this, [this] {
        // Qt does not support exceptions leaving a slot, so the error has to end here.
        try {
            FillFiles();
        } catch (const EFileError&) {
            FileListBox1->clear();
        }
    });
    try {
        FillFiles();
    } catch (const EFileError&) {
        FileListBox1->clear();
    }
}

QString TOpenForm::Directory() const { return DirectoryListBox1->Directory(); }

void TOpenForm::SetDirectory(const QString& dir) {
    DirectoryListBox1->SetDirectory(dir);
    FillFiles();
}

void TOpenForm::SetMask(const QString& mask) {
    mask_ = mask;
    try {
        FillFiles();
    } catch (const EFileError&) {
        FileListBox1->clear();
    }
}

QStringList TOpenForm::SelectedFiles() const {
    QStringList names;
    for (int i = 0; i < FileListBox1->count(); ++i) {
        // Walking the rows gives list order, which Qt does not promise for selectedItems().
        if (FileListBox1->item(i)->isSelected()) names << FileListBox1->item(i)->text();
    }
    return names;
}

void TOpenForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TOpenForm::FormShow() {
    // Runs at every show, so files that came or went while the dialog was hidden are picked up.
    try {
        DirectoryListBox1->Refresh();
        FillFiles();
    } catch (const EFileError&) {
        DirectoryListBox1->SetDirectory("/");
        FillFiles();
    }
}

void TOpenForm::FillFiles() {
    // Cleared before the folder check, so that a throw never leaves another folder's names on
    // show.
    FileListBox1->clear();
    const QString folder = DirectoryListBox1->Directory();
    if (!QFileInfo(folder).isDir()) throw EFileError("Folder not found: " + StdStr(folder));
    QStringList filters;
    // "*.jpg; *.png;" gives "*.jpg" and "*.png": the empty last part is skipped and the blank
    // trimmed. An empty mask gives no filters, which QDir takes as no restriction on names.
    for (const QString& m : mask_.split(';', Qt::SkipEmptyParts)) filters << m.trimmed();
    // QDir matches name filters without regard to case unless asked otherwise.
    const QStringList files =
        QDir(folder).entryList(filters, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& name : files) FileListBox1->addItem(new QListWidgetItem(icon, name));
}

void TOpenForm::SelectAllClick() {
    for (int i = 0; i < FileListBox1->count(); ++i) FileListBox1->item(i)->setSelected(true);
}

void TOpenForm::PopupMenu1Popup() { MovetoDatabaseFolder1->setEnabled(false); }

}  // namespace zorvik
