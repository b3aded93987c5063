// SPDX-License-Identifier: MIT
// The main window's picture list commands and preview pane.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "gui/BackgroundRun.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/OpenDialog.h"
#include "gui/PreviewPanel.h"
#include "gui/QtConvert.h"
#include "gui/ThumbWindow.h"
#include "gui/UpDown.h"
#include "picturelist/ListCommands.h"
#include "picturelist/PreviewGeometry.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/LabelElision.h"
#include "platform/Paths.h"

namespace zorvik {

namespace {

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The hourglass for the life of the object.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

void TMainForm::SyncListBox() {
    syncing_ = true;
    const auto& names = FList.Items();
    bool same = ListBox1->count() == FList.Count();
    for (int i = 0; same && i < FList.Count(); ++i)
        same = ListBox1->item(i)->text() == QStr(names[i]);
    if (!same) {
        ListBox1->clear();
        for (const std::string& name : names) ListBox1->addItem(QStr(name));
    }
    for (int i = 0; i < FList.Count(); ++i) ListBox1->item(i)->setSelected(FList.Selected(i));
    ListBox1->setCurrentRow(FList.ItemIndex(), QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

void TMainForm::ListBoxChangedByUser() {
    if (syncing_) return;
    for (int i = 0; i < ListBox1->count() && i < FList.Count(); ++i)
        FList.SetSelected(i, ListBox1->item(i)->isSelected());
    const int row = ListBox1->currentRow();
    if (row >= -1 && row < FList.Count()) FList.SetItemIndex(row);
    // A click changes the selection and the current row in two signals: show the picture once.
    if (clickPending_) return;
    clickPending_ = true;
    QTimer::singleShot(0, this, [this] {
        clickPending_ = false;
        ListBox1Click();
    });
}

void TMainForm::AddFromFolder1Click() {
    if (!OpenForm) return;
    if (!FStartFolder.empty()) {
        try {
            OpenForm->SetDirectory(QStr(FStartFolder));
            dialogFolderBytes_ = FStartFolder;
        } catch (const EFileError&) {
            // The folder is gone: the dialog stays where it was.
        }
        FStartFolder.clear();
    }
    OpenForm->SetMask(QStr(FMasks.empty() ? std::string() : FMasks[0]));
    const bool accepted = questions_.ShowModal(*OpenForm) == QDialog::Accepted;
    StringList selected;
    for (const QString& name : OpenForm->SelectedFiles()) selected.push_back(StdStr(name));
    const TAddResult result = AddFromPictureDialog(FList, accepted, StdStr(OpenForm->Directory()),
                                                   selected, AutoCheckBox->isChecked());
    SyncListBox();
    if (result.prefix) SetPrefixText(*result.prefix);
    UpdateCounts();
    ListBox1Click();
    ImageList1Click();
    ShowStatus(result.status);
}

void TMainForm::AddfromClipBoard1Click() {
    const std::string text = StdStr(QGuiApplication::clipboard()->text());
    TAddResult result;
    {
        TBusyCursor busy;
        result = AddFromClipboardText(FList, text, AutoCheckBox->isChecked());
    }
    ShowAddedNames(result);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // Qt delivers the drop as an ordinary event: no pending messages need letting through.
    DropUrls(event->mimeData()->urls());
}

void TMainForm::DropUrls(const QList<QUrl>& urls) {
    StringList names;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) names.push_back(StdStr(url.toLocalFile()));
    }
    if (!names.empty()) WMDropFiles(names);
}

void TMainForm::WMDropFiles(const StringList& fileNames) {
    const TAddResult result = AddDroppedFiles(FList, fileNames, FMasks.empty() ? "" : FMasks[0],
                                              AutoCheckBox->isChecked());
    ShowAddedNames(result);
}

void TMainForm::ShowAddedNames(const TAddResult& result) {
    SyncListBox();
    if (result.prefix) SetPrefixText(*result.prefix);
    UpdateCounts();
    ImageList1Click();
    ShowStatus(result.status);
    ListBox1Click();
}

void TMainForm::ClearAll1Click() {
    FList.Clear();
    SyncListBox();
    ClearPicture();
    if (Thumb) Thumb->HideLabel();
    UpdateCounts();
    ImageList1Click();
}

void TMainForm::CleatSelected1Click() {
    const TRemoveResult result = ClearSelected(FList);
    SyncListBox();
    ClearPicture();
    if (Thumb) Thumb->HideLabel();
    UpdateCounts();
    ShowStatus(result.status);
    ImageList1Click();
}

void TMainForm::ImageList1Click() {
    const TListCommandState state = ListCommandEnabling(FList, ClipboardHasText());
    AddfromClipBoard1->setEnabled(state.addFromClipboard);
    ClearAll1->setEnabled(state.clearAll);
    CleatSelected1->setEnabled(state.clearSelected);
}

void TMainForm::ListBox1Click() {
    if (FList.SelCount() > 0 && FList.ItemIndex() >= 0 && Thumb) {
        ShowThumb();
        // Shown as on a sheet, but over the window's own background.
        TSampling shown;
        shown.look = PictureLook(Options());
        const QColor back = Thumb->Panel1->palette().color(QPalette::Window);
        shown.look.background =
            RGBColor(static_cast<uint8_t>(back.red()), static_cast<uint8_t>(back.green()),
                     static_cast<uint8_t>(back.blue()));
        // Read off the GUI thread, which keeps painting; Escape or closing a window cancels
        // the read (a closed window closes once it has ended) and leaves the picture as it was.
        TCancelToken cancel;
        bool closeAsked = false;
        shown.cancelled = [&cancel] { return cancel.Cancelled(); };
        const std::string name = FList.Item(FList.ItemIndex());
        TPictureRead read;
        const PictureLoader loader = Loader();
        RunInBackground([&] { read = loader(name, shown); }, [&cancel] { cancel.Cancel(); },
                        nullptr, [&closeAsked] { closeAsked = true; });
        if (closeAsked) {
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        if (cancel.Cancelled()) return;
        // Only the picture is looked at: an unreadable file leaves it empty.
        Thumb->Picture() = std::move(read.picture);
        Thumb->PictureChanged();
        Thumb->FormResize();
        ShowFileNameClick();
        UpdateCounts();
    }
    ImageList1Click();
}

void TMainForm::PaintBox1Paint(QPainter& canvas) {
    const TGridLines lines = PreviewGridLines(PaintBox1->width(), PaintBox1->height(),
                                              UpDown1->Position(), UpDown2->Position());
    // The designed line omits its end point: draw to one pixel short.
    for (int x : lines.xs) canvas.drawLine(x, 0, x, PaintBox1->height() - 1);
    for (int y : lines.ys) canvas.drawLine(0, y, PaintBox1->width() - 1, y);
}

void TMainForm::ClearPicture() {
    if (!Thumb) return;
    Bitmap& picture = Thumb->Picture();
    if (picture.Empty()) return;
    if (picture.BitCount() != 24) picture.SetPixelFormat(24);
    Canvas canvas(picture);
    canvas.brushColor = clBtnFace;
    canvas.FillRect({0, 0, picture.Width(), picture.Height()});
    Thumb->PictureChanged();
}

void TMainForm::ShowFileNameClick() {
    if (!Thumb) return;
    if (!ShowFileName->isChecked() || FList.ItemIndex() < 0) {
        Thumb->HideLabel();
        return;
    }
    std::string name = ExtractFileName(FList.CurrentItem());
    // Measured and drawn in the default font of a fresh canvas.
    Bitmap probe(1, 1);
    Canvas measure(probe);
    // Shortened to the window's width as on a sheet, rather than cut at both ends.
    if (ElideLabels1->isChecked()) name = ElideMiddle(name, Thumb->CellWidth(), measure.font);
    const TextSize size = measure.TextExtent(name);
    Bitmap label(std::max(size.cx, 1), std::max(size.cy, 1));
    Canvas canvas(label);
    canvas.brushColor = FNameBackColor;
    canvas.FillRect({0, 0, label.Width(), label.Height()});
    canvas.TextOut(0, 0, name);
    Thumb->ShowLabel(label);
}

}  // namespace zorvik
