// SPDX-License-Identifier: MIT
// "Make !" and "View Only". The engine runs on a worker thread (RunInBackground) while the GUI
// thread keeps painting and swallows input; its callbacks come back to the GUI thread.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "gui/BackgroundRun.h"
#include "gui/DoneWindow.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/QtConvert.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "sheets/DoneList.h"
#include "sheets/SheetMaker.h"

namespace zorvik {

// The main window while a run goes: "Make !" reads "Stop" and takes clicks, "View Only" is off.
class TMainForm::TRunningLook {
public:
    explicit TRunningLook(TMainForm& form) : form_(form) {
        form_.running_ = true;
        form_.Button1->setText("Stop");
        form_.Button1->setEnabled(true);
        form_.Button2->setEnabled(false);
    }
    ~TRunningLook() {
        form_.running_ = false;
        form_.Button1->setText("Make !");
        form_.UpdateCounts();  // the enabling of both buttons
    }
    TRunningLook(const TRunningLook&) = delete;
    TRunningLook& operator=(const TRunningLook&) = delete;

private:
    TMainForm& form_;
};

void TMainForm::Button1Click(QObject* sender) {
    const bool make = sender == Button1;
    const int caret = FList.ItemIndex();
    ComboBox1Change();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TSheetOptions options = Options();
        if (make) {
            if (donewin) {
                donewin->FolderEdit->setText(QStr(options.outputFolder));
                donewin->ListBox1->clear();
            }
            if (Target) Target->hide();
        }
        ShowThumb();
        TSheetCallbacks callbacks;
        callbacks.progress = [this](int position, int maximum) {
            OnGuiThread([&] {
                ProgressBar1->setRange(0, std::max(1, maximum));
                ProgressBar1->setValue(position);
            });
        };
        callbacks.placed = [this](const Bitmap& picture, const TFitBounds& fitted,
                                  const std::string&) {
            OnGuiThread([&] {
                if (!Thumb) return;
                Thumb->ShowPlaced(picture, fitted);
                Thumb->repaint();
            });
        };
        callbacks.status = [this](const std::string& text) {
            OnGuiThread([&] { ShowStatus(text); });
        };
        callbacks.sheetDone = [this](const std::string& line) {
            OnGuiThread([&] {
                if (donewin) donewin->ListBox1->addItem(QStr(line));
            });
        };
        TSheetMaker maker(options, FList.Items(), Loader(), std::move(callbacks));
        stopToken_.Reset();
        maker.SetCancelToken(&stopToken_);
        TMakeResult result;
        bool viewed = false;
        {
            const TRunningLook look(*this);
            RunInBackground(
                [&] {
                    if (make) {
                        result = maker.Make();
                    } else {
                        viewed = maker.ViewOnly(caret);
                    }
                },
                [this] { StopRun(); }, Button1);
        }
        const bool stopped = make ? result.stopped : !viewed && stopToken_.Cancelled();
        if (stopped) ShowStatus(kDoneListStoppedLine);
        if (make && result.stopped && donewin) donewin->ListBox1->addItem(kDoneListStoppedLine);
        if (Target && !maker.Sheet().Empty()) Target->SetSheet(maker.Sheet());
        if (make && (result.completed || result.stopped) && donewin) questions_.ShowModal(*donewin);
        if (!make && viewed && Target) {
            Target->ShowOnScreen();
            Target->raise();
        }
    } catch (...) {
        // Every failure ends the command silently; what was written stays.
    }
    QApplication::restoreOverrideCursor();
    if (caret < FList.Count()) FList.SetItemIndex(caret);
    SyncListBox();
    ListBox1Click();
}

}  // namespace zorvik
