// SPDX-License-Identifier: MIT
#pragma once
// How the picture list shows an entry: the file name, then its folder greyed and shortened in
// the middle to the room left, so that pictures of the same name in different folders can be
// told apart in a narrow list. The entry's text (what typing jumps to) is the file name; the
// full name is kept under kFullNameRole and shown as the tooltip.
#include <QStyledItemDelegate>

class QListWidgetItem;

namespace zorvik {

inline constexpr int kFullNameRole = Qt::UserRole;

// A list entry for the full file name fullName (bytes as the list holds them).
QListWidgetItem* NewPictureItem(const QString& fullName);
// The full file name of an entry.
QString FullNameOf(const QListWidgetItem* item);

class TPictureNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace zorvik
