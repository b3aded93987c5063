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
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <vector>

#include <algorithm>

#include "gui/BackgroundRun.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/OpenDialog.h"
#include "gui/PictureNameDelegate.h"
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
        same = FullNameOf(ListBox1->item(i)) == QStr(names[i]);
    if (!same) {
        ListBox1->clear();
        for (const std::string& name : names) ListBox1->addItem(NewPictureItem(QStr(name)));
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
    // The whole list: in the world without configuration this asks the installed plug-ins.
    const StringList& masks = startup_.Masks();
    OpenForm->SetMask(QStr(masks.empty() ? std::string() : masks[0]));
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
    // The installed plug-ins of the world without configuration are asked for their masks (and
    // so loaded) only for a name that the masks known so far do not take.
    const bool allKnown =
        !FMasks.empty() && std::all_of(fileNames.begin(), fileNames.end(), [&](const auto& name) {
            return DropExtensionAccepted(name, FMasks[0]);
        });
    const StringList& masks = allKnown ? FMasks : startup_.Masks();
    const TAddResult result =
        AddDroppedFiles(FList, fileNames, masks.empty() ? "" : masks[0], AutoCheckBox->isChecked());
    ShowAddedNames(result);
}

void TMainForm::AddCommandLine(const StringList& names) {
    // A folder's files are matched against the whole list: in the world without configuration
    // that asks the installed plug-ins, which only names given on the command line cost.
    const StringList& masks = startup_.Masks();
    const TAddResult result =
        AddCommandLineNames(FList, names, masks.empty() ? "" : masks[0], AutoCheckBox->isChecked());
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
    if (!FList.Empty()) clearedList_ = FList;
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
    // Moving needs a selection, sorting two entries; Undo a Clear All to take back.
    MoveUp1->setEnabled(state.clearSelected && !running_);
    MoveDown1->setEnabled(state.clearSelected && !running_);
    Sort1->setEnabled(FList.Count() > 1 && !running_);
    UndoClearAll1->setEnabled(clearedList_.has_value() && !running_);
}

void TMainForm::MoveSelectedClick(int step) {
    if (running_ || !FList.MoveSelected(step)) return;
    ShowNewOrder();
}

void TMainForm::SortClick(TListOrder order) {
    if (running_) return;
    {
        TBusyCursor busy;  // the dates are read from the files
        SortPictureList(FList, order);
    }
    ShowNewOrder();
}

void TMainForm::UndoClearAll1Click() {
    if (running_ || !clearedList_) return;
    // Names added since the Clear All stay, after the entries put back.
    TPictureList restored = std::move(*clearedList_);
    clearedList_.reset();
    for (const std::string& name : FList.Items()) restored.Add(name);
    if (restored.ItemIndex() < 0 && !restored.Empty()) restored.SetItemIndex(0);
    FList = std::move(restored);
    SyncListBox();
    UpdateCounts();
    ListBox1Click();
    ImageList1Click();
}

void TMainForm::ListBoxRowsMoved() {
    if (syncing_) return;
    // The rows hold their full names: the list takes their order, its selection and current
    // entry going with the names.
    std::vector<int> order;
    order.reserve(static_cast<size_t>(ListBox1->count()));
    for (int row = 0; row < ListBox1->count(); ++row)
        order.push_back(FList.IndexOf(StdStr(FullNameOf(ListBox1->item(row)))));
    if (static_cast<int>(order.size()) != FList.Count() ||
        std::find(order.begin(), order.end(), -1) != order.end()) {
        SyncListBox();  // not the list's rows: show the list as it is
        return;
    }
    FList.Reorder(order);
    ShowNewOrder();
}

void TMainForm::ShowNewOrder() {
    SyncListBox();
    if (FList.ItemIndex() >= 0) ListBox1->scrollToItem(ListBox1->item(FList.ItemIndex()));
    UpdateCounts();
    ImageList1Click();
}

void TMainForm::ListBox1Click() {
    if (FList.SelCount() > 0) ShowCurrentPicture();
    ImageList1Click();
}

void TMainForm::ShowCurrentPicture() {
    if (FList.ItemIndex() >= 0 && Thumb) {
        // Shown as on a sheet, but over the window's own background.
        TSampling shown;
        shown.look = PictureLook(Options());
        const QColor back = Thumb->Panel1->palette().color(QPalette::Window);
        shown.look.background =
            RGBColor(static_cast<uint8_t>(back.red()), static_cast<uint8_t>(back.green()),
                     static_cast<uint8_t>(back.blue()));
        // Read off the GUI thread, which keeps painting; Escape or closing a window cancels
        // the read (the main window closes once it has ended) and leaves the picture as it was.
        TCancelToken cancel;
        bool closeAsked = false;
        shown.cancelled = [&cancel] { return cancel.Cancelled(); };
        const std::string name = FList.Item(FList.ItemIndex());
        TPictureRead read;
        const PictureLoader loader = Loader();
        RunInBackground(
            [&] { read = loader(name, shown); }, [&cancel] { cancel.Cancel(); }, nullptr,
            [this, &closeAsked](const QObject* window) {
                // The main window asked to close closes once the read has ended;
                // another window's close only cancels the read.
                if (window == this || window == static_cast<const QObject*>(windowHandle())) {
                    closeAsked = true;
                }
            });
        if (closeAsked) {
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        if (cancel.Cancelled()) return;
        // Only the picture is looked at: an unreadable file leaves it empty.
        Thumb->Picture() = std::move(read.picture);
        Thumb->PictureChanged();
        Thumb->FormResize();
        ShowThumb();
        ShowFileNameClick();
        UpdateCounts();
    }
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
    if (ElideLabels1->isChecked())
        name = ElideMiddle(name, Thumb->ShownSize().width(), measure.font);
    const TextSize size = measure.TextExtent(name);
    Bitmap label(std::max(size.cx, 1), std::max(size.cy, 1));
    Canvas canvas(label);
    canvas.brushColor = FNameBackColor;
    canvas.FillRect({0, 0, label.Width(), label.Height()});
    canvas.TextOut(0, 0, name);
    Thumb->ShowLabel(label);
}

}  // namespace zorvik
