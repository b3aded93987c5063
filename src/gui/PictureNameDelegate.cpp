// SPDX-License-Identifier: MIT
#include "gui/PictureNameDelegate.h"

#include <QApplication>
#include <QListWidgetItem>
#include <QPainter>

namespace zorvik {

namespace {

// The folder of a full name as it is shown after the file name: "/" for the root.
QString FolderText(const QString& fullName) {
    // "/a/b.jpg" gives "/a". For "/b.jpg" the part left of the slash is empty, so the root is
    // named explicitly. A bare name gives an empty text, and paint then draws no folder.
    const qsizetype slash = fullName.lastIndexOf('/');
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : fullName.left(slash);
}

}  // namespace

// The item is made without a list, so the caller owns it until it is added to one.
QListWidgetItem* NewPictureItem(const QString& fullName) {
    const qsizetype slash = fullName.lastIndexOf('/');
    auto* item = new QListWidgetItem(slash < 0 ? fullName : fullName.mid(slash + 1));
    item->setData(kFullNameRole, fullName);
    item->setToolTip(fullName);
    return item;
}

QString FullNameOf(const QListWidgetItem* item) { return item->data(kFullNameRole).toString(); }

void TPictureNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The option passed in is const, so a copy is filled with the entry's text, icon and state and
    // then changed.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString name = opt.text;
    const QString folder = FolderText(index.data(kFullNameRole).toString());
    // The style draws the background, selection and focus; the texts are drawn here.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor ink =
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor grey = ink;
    // Thinning the ink, rather than using a fixed grey, lets the folder follow the selected and
    // disabled colours.
    grey.setAlphaF(0.55f);
    const QFontMetrics& metrics = opt.fontMetrics;
    // The name first, shortened in its middle only when it alone is wider than the row.
    const QString shownName = metrics.elidedText(name, Qt::ElideMiddle, text.width());
    // Measured on the shortened name, since that is what the folder has to follow.
    const int nameWidth = metrics.horizontalAdvance(shownName);
    // The view paints its other rows with the same painter, so font and pen must be put back
    // afterwards.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(ink);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName);
    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    // With a text width of 200, a name of 80 and a gap of 8, the folder starts 88 pixels in and
    // has 112 left. A name that fills the row makes this width negative, which the next test turns
    // away.
    const QRect rest(text.left() + nameWidth + gap, text.top(), text.width() - nameWidth - gap,
                     text.height());
    if (!folder.isEmpty() && rest.width() > metrics.horizontalAdvance(QStringLiteral("/…"))) {
        painter->setPen(grey);
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(folder, Qt::ElideMiddle, rest.width()));
    }
    painter->restore();
}

}  // namespace zorvik
