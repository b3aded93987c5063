// SPDX-License-Identifier: MIT
#include "gui/DoneWindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "gui/ScreenPlace.h"

namespace zorvik {

Tdonewin::Tdonewin(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Output done !");
    setFixedSize(218, 205);

    Label1 = new QLabel("Folder at", this);
    Label1->move(8, 8);
    FolderEdit = new QLineEdit(this);
    FolderEdit->setGeometry(8, 24, 201, 20);
    FolderEdit->setReadOnly(true);
    Label2 = new QLabel("File(s)", this);
    Label2->move(8, 48);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 64, 201, 105);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1Click(); });

    OKButton1 = new QPushButton("Ok", this);
    OKButton1->setGeometry(8, 176, 203, 25);
    QFont big = OKButton1->font();
    big.setBold(true);
    big.setPixelSize(16);
    OKButton1->setFont(big);
    OKButton1->setDefault(true);
    connect(OKButton1, &QPushButton::clicked, this, &QDialog::accept);

    opener = [](const QString& file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
}

void Tdonewin::setVisible(bool visible) {
    // Centred on the screen, not on the main window (which a dialog would follow). Placed
    // before it shows, so that the dialog does not centre itself on its parent.
    if (visible) {
        const QWidget* over = parentWidget() ? parentWidget()->window() : this;
        const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QSize outer = size().grownBy(FrameMargins(this));
            QRect frame(QPoint(0, 0), outer);
            frame.moveCenter(screen->availableGeometry().center());
            MoveFrame(this, frame.topLeft());
        }
    }
    QDialog::setVisible(visible);
}

void Tdonewin::ListBox1Click() {
    QListWidgetItem* line = ListBox1->currentItem();
    if (!line) return;
    const QString file = FolderEdit->text() + "/" + line->text();
    // A file that is not there (a failed sheet) would make the desktop complain in a window
    // of its own; the design wants nothing to happen.
    if (!QFileInfo(file).isFile()) return;
    if (opener) opener(file);
}

}  // namespace zorvik
