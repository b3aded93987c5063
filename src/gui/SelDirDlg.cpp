// SPDX-License-Identifier: MIT
#include "gui/SelDirDlg.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <optional>
#include <string>

#include "gui/FolderList.h"
#include "gui/ModalQuestions.h"
#include "gui/QtConvert.h"
#include "platform/Errors.h"
#include "platform/FileUri.h"

namespace zorvik {

TDirSel::TDirSel(TModalQuestions& questions, QWidget* parent)
    : QDialog(parent), questions_(questions) {
    setWindowTitle("Select Folder");
    // The caller's height shows only the folder list and the two buttons.
    setFixedSize(194, 249);

    // The path field takes the place of the drive box, which Linux has no use for.
    PathEdit = new QLineEdit(this);
    PathEdit->setGeometry(8, 8, 177, 20);
    DirectoryListBox1 = new TFolderList(this);
    DirectoryListBox1->setGeometry(8, 32, 177, 169);
    DirectoryListBox1->SetEnterOpens(false);
    connect(DirectoryListBox1, &TFolderList::DirectoryChanged, this,
            [this](const QString& dir) { PathEdit->setText(dir); });
    PathEdit->setText(DirectoryListBox1->Directory());

    Button1 = new QPushButton("Ok", this);
    Button1->setGeometry(24, 216, 65, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TDirSel::Button1Click);

    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(104, 216, 65, 25);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    PopupMenu1 = new QMenu(this);
    MakeFolder1 = PopupMenu1->addAction("Make Folder...");
    HomeFolder1 = PopupMenu1->addAction("Move to Database Folder");
    connect(MakeFolder1, &QAction::triggered, this, &TDirSel::MakeFolder1Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TDirSel::PopupMenu1Popup);
    PopupMenu1Popup();
    DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                PopupMenu1->popup(DirectoryListBox1->viewport()->mapToGlobal(pos));
            });
}

QString TDirSel::Directory() const { return DirectoryListBox1->Directory(); }

void TDirSel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDirSel::FormShow() {
    try {
        DirectoryListBox1->Refresh();
    } catch (const EFileError&) {
        DirectoryListBox1->SetDirectory("/");
    }
    PathEdit->setText(DirectoryListBox1->Directory());
    DirectoryListBox1->setFocus();
}

namespace {

// A folder as typed or pasted: blanks and line breaks around it dropped, "~" the home folder, a
// file:// URI its local name, relative to base.
QString TypedFolder(const QString& typed, const QString& base) {
    QString path = typed.trimmed();
    if (const std::optional<std::string> local = LocalFileFromUri(StdStr(path))) {
        path = QStr(*local);
    } else if (path == "~" || path.startsWith("~/")) {
        path = QDir::homePath() + path.mid(1);
    }
    return path.isEmpty() ? path : QDir(base).absoluteFilePath(path);
}

}  // namespace

void TDirSel::Button1Click() {
    // A path the user typed wins over the list; otherwise the highlighted folder.
    const bool typed = PathEdit->isModified() && PathEdit->text() != DirectoryListBox1->Directory();
    const QString target = typed ? TypedFolder(PathEdit->text(), DirectoryListBox1->Directory())
                                 : DirectoryListBox1->Highlighted();
    try {
        DirectoryListBox1->SetDirectory(target);
    } catch (const EFileError&) {
        questions_.ShowMessage("Folder not found: " + StdStr(typed ? PathEdit->text() : target));
        if (!typed) {
            FormShow();  // the folder vanished: show what is there now
        } else {
            PathEdit->setFocus();
        }
        return;
    }
    PathEdit->setText(DirectoryListBox1->Directory());
    accept();
}

void TDirSel::MakeFolder1Click() {
    QString path = DirectoryListBox1->Directory();
    if (!path.endsWith('/')) path += '/';
    std::string name;
    if (!questions_.InputQuery("New Folder", "Folder Name", name)) return;
    path += QStr(name);
    // mkdir, not mkpath: one level only, and an existing folder counts as a failure.
    if (QDir().mkdir(path)) {
        DirectoryListBox1->SetDirectory(path);
    } else {
        questions_.ShowMessage("Cannot create " + StdStr(path));
    }
    raise();
    activateWindow();
}

void TDirSel::PopupMenu1Popup() { HomeFolder1->setEnabled(false); }

}  // namespace zorvik
