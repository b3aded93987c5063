// SPDX-License-Identifier: MIT
#include "gui/FolderList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

#include "gui/QtConvert.h"
#include "platform/Errors.h"

namespace zorvik {

namespace {

constexpr int kPathRole = Qt::UserRole;

QString CleanFolder(const QString& dir) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(dir));
}

}  // namespace

TFolderList::TFolderList(QWidget* parent) : QListWidget(parent) {
    directory_ = CleanFolder(QDir::currentPath());
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is refilled after the view has finished with the activated item.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString target = item->data(kPathRole).toString();
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                // A folder that vanished since the list was filled: show what is there now.
                try {
                    SetDirectory(target);
                } catch (const EFileError&) {
                    Fill();
                }
            },
            Qt::QueuedConnection);
    });
    Fill();
}

void TFolderList::keyPressEvent(QKeyEvent* event) {
    // Enter opens the highlighted folder, as a double-click does. The view would pass the key
    // on to the dialog, whose default button would close it with the folder open before.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit itemActivated(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TFolderList::SetDirectory(const QString& dir) {
    const QString clean = CleanFolder(dir);
    if (dir.isEmpty() || !QFileInfo(clean).isDir())
        throw EFileError("Folder not found: " + StdStr(dir));
    const bool changed = clean != directory_;
    directory_ = clean;
    Fill();
    if (changed) emit DirectoryChanged(directory_);
}

void TFolderList::Refresh() {
    if (!QFileInfo(directory_).isDir()) throw EFileError("Folder not found: " + StdStr(directory_));
    Fill();
}

void TFolderList::Fill() {
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirIcon);

    // The chain from the root down to the current folder.
    QStringList chain;
    for (QString d = directory_;; d = QFileInfo(d).path()) {
        chain.prepend(d);
        if (d == "/" || d.isEmpty()) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& d : chain) {
        const QString name = d == "/" ? QStringLiteral("/") : QFileInfo(d).fileName();
        auto* item = new QListWidgetItem(openIcon, QString(depth * 2, ' ') + name, this);
        item->setData(kPathRole, d);
        current = item;
        ++depth;
    }
    const QDir dir(directory_);
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subfolders) {
        auto* item = new QListWidgetItem(closedIcon, QString(depth * 2, ' ') + sub, this);
        item->setData(kPathRole, dir.absoluteFilePath(sub));
    }
    if (current) setCurrentItem(current);
}

}  // namespace zorvik
