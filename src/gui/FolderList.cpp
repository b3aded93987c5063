// SPDX-License-Identifier: MIT
#include "gui/FolderList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "gui/QtConvert.h"
#include "platform/Errors.h"

namespace zorvik {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentStep = 8;  // pixels per level

// Draws each entry indented by its depth in the chain.
class TIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + index.data(kDepthRole).toInt() * kIndentStep);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(kDepthRole).toInt() * kIndentStep;
        return size;
    }
};

QString CleanFolder(const QString& dir) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(dir));
}

}  // namespace

TFolderList::TFolderList(QWidget* parent) : QListWidget(parent) {
    directory_ = CleanFolder(QDir::currentPath());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TIndentDelegate(this));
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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!enterOpens_) {
            event->ignore();  // the dialog's default button takes the highlighted folder
            return;
        }
        if (currentItem()) {
            emit itemActivated(currentItem());
            event->accept();
            return;
        }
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

QString TFolderList::Highlighted() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->data(kPathRole).toString() : directory_;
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
        auto* item = new QListWidgetItem(openIcon, name, this);
        item->setData(kPathRole, d);
        item->setData(kDepthRole, depth);
        current = item;
        ++depth;
    }
    const QDir dir(directory_);
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subfolders) {
        auto* item = new QListWidgetItem(closedIcon, sub, this);
        item->setData(kPathRole, dir.absoluteFilePath(sub));
        item->setData(kDepthRole, depth);
    }
    if (current) setCurrentItem(current);
}

}  // namespace zorvik
