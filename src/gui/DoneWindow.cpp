// SPDX-License-Identifier: MIT
#include "gui/DoneWindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "gui/ScreenPlace.h"

namespace zorvik {

namespace {

// The designed window, and the larger one that holds the list of pictures not read: wide
// enough for a name and its reason, the designed controls stretched with it.
constexpr int kDesignedWidth = 218;
constexpr int kDesignedHeight = 205;
constexpr int kNotReadWidth = 480;
constexpr int kNotReadListHeight = 120;

}  // namespace

Tdonewin::Tdonewin(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Output done !");
    setFixedSize(kDesignedWidth, kDesignedHeight);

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

    NotReadLabel = new QLabel(this);
    NotReadList = new QPlainTextEdit(this);
    NotReadList->setReadOnly(true);
    NotReadList->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only text still takes the keyboard: the lines can be selected and copied.
    NotReadList->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    SetNotRead({});

    opener = [](const QString& file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
}

void Tdonewin::SetNotRead(const StringList& lines) {
    const bool shown = !lines.empty();
    const int width = shown ? kNotReadWidth : kDesignedWidth;
    int bottom = 64 + 105 + 7;  // below the sheets, as designed
    NotReadList->clear();
    if (shown) {
        NotReadLabel->setText(QString("Not read (%1)").arg(lines.size()));
        NotReadLabel->setGeometry(8, bottom, width - 16, 16);
        NotReadList->setGeometry(8, bottom + 16, width - 17, kNotReadListHeight);
        QString text;
        for (const std::string& line : lines) text += QString::fromStdString(line) + "\n";
        text.chop(1);
        NotReadList->setPlainText(text);
        bottom += 16 + kNotReadListHeight + 7;
    }
    NotReadLabel->setVisible(shown);
    NotReadList->setVisible(shown);
    FolderEdit->resize(width - 17, FolderEdit->height());
    ListBox1->resize(width - 17, ListBox1->height());
    OKButton1->setGeometry(8, bottom, width - 15, 25);
    setFixedSize(width, shown ? bottom + 29 : kDesignedHeight);
}

void Tdonewin::setVisible(bool visible) {
    // Centred on the screen, not on the main window (which a dialog would follow). Placed
    // before it shows, so that the dialog does not centre itself on its parent.
    if (visible) {
        const QWidget* over = parentWidget() ? parentWidget()->window() : this;
        const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The fixed size: one set while the window was hidden reaches size() only once the
            // window system shows the window.
            const QSize outer = minimumSize().grownBy(FrameMargins(this));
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
