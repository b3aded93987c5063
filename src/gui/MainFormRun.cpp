// SPDX-License-Identifier: MIT
// "Make !" and "View Only". The engine runs on a worker thread (RunInBackground) while the GUI
// thread keeps painting and swallows input; its callbacks come back to the GUI thread.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "gui/BackgroundRun.h"
#include "gui/DoneWindow.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/QtConvert.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "platform/Paths.h"
#include "sheets/DoneList.h"
#include "sheets/OutputFolder.h"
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
        form_.Button1->setText("&Make !");
        form_.UpdateCounts();  // the enabling of both buttons
    }
    TRunningLook(const TRunningLook&) = delete;
    TRunningLook& operator=(const TRunningLook&) = delete;

private:
    TMainForm& form_;
};

namespace {

// The status line after a run that could not read some pictures: how many, and the first with
// its reason.
std::string UnreadStatusText(const std::vector<TUnreadPicture>& unread) {
    const TUnreadPicture& first = unread.front();
    const std::string head =
        unread.size() == 1 ? std::string("1 picture not read: ")
                           : std::to_string(unread.size()) + " pictures not read, the first: ";
    return head + ExtractFileName(first.fileName) + " (" + first.reason + ")";
}

// A sheet that could not be written: where it was to go and what the system said.
std::string WriteFailedText(const std::string& folder, const std::string& reason) {
    std::string text = "Write failed: " + folder;
    if (!reason.empty()) text += ": " + reason;
    return text;
}

// The done window's lines for the pictures not read: the full name, then why.
StringList NotReadLines(const std::vector<TUnreadPicture>& unread) {
    StringList lines;
    lines.reserve(unread.size());
    for (const TUnreadPicture& picture : unread)
        lines.push_back(picture.fileName + ": " + picture.reason);
    return lines;
}

}  // namespace

bool TMainForm::OutputFolderReady(const std::string& folder) {
    bool missing = false;
    // A folder that is there, or one that cannot be made (no rights above it, a file in the
    // way), goes to the run, which says why each sheet cannot be written.
    (void)OutputFolderProblem(folder, missing);
    if (!missing) return true;
    if (!questions_.Confirm("The output folder \"" + folder + "\" does not exist. Create it?",
                            "Make !")) {
        ShowStatus(WriteFailedText(folder, std::strerror(ENOENT)));
        return false;
    }
    if (const std::string problem = CreateOutputFolder(folder); !problem.empty()) {
        ShowStatus("Cannot create " + folder + ": " + problem);
        return false;
    }
    return true;
}

void TMainForm::Button1Click(QObject* sender) {
    const bool make = sender == Button1;
    const int caret = FList.ItemIndex();
    ComboBox1Change();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RunSheets(make, caret);
    } catch (const std::exception& e) {
        // The engine reports its own failures in its result; this is one around it (out of
        // memory, say). It is shown like them.
        ShowRunFailure(make, e.what());
    }
    QApplication::restoreOverrideCursor();
    if (caret < FList.Count()) FList.SetItemIndex(caret);
    SyncListBox();
    // The thumbnail window shows the current entry again, whether or not it is selected, rather
    // than the last picture drawn.
    ShowCurrentPicture();
    ImageList1Click();
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
    }
}

void TMainForm::RunSheets(bool make, int caret) {
    TSheetOptions options = Options();
    if (make && !OutputFolderReady(options.outputFolder)) return;
    if (make) {
        if (donewin) {
            donewin->FolderEdit->setText(QStr(options.outputFolder));
            donewin->ListBox1->clear();
            donewin->SetNotRead({});
        }
        if (Target) Target->hide();
    }
    TSheetCallbacks callbacks;
    callbacks.progress = [this](int position, int maximum) {
        OnGuiThread([&] {
            ProgressBar1->setRange(0, std::max(1, maximum));
            ProgressBar1->setValue(position);
        });
    };
    callbacks.placed = [this](const TPictureRead& read, const TFitBounds& fitted,
                              const std::string&) {
        OnGuiThread([&] {
            if (!Thumb) return;
            Thumb->ShowPlaced(read.picture, fitted);
            ShowThumb();
            Thumb->repaint();
        });
    };
    callbacks.status = [this](const std::string& text) { OnGuiThread([&] { ShowStatus(text); }); };
    // Each different write failure, said once under the sheets when the run is over.
    StringList writeFailures;
    callbacks.sheetDone = [this, &writeFailures, folder = options.outputFolder](
                              const std::string& line, const TSheetRecord& sheet) {
        OnGuiThread([&] {
            if (donewin) donewin->ListBox1->addItem(QStr(line));
            if (sheet.written) return;
            const std::string failure = WriteFailedText(folder, sheet.reason);
            ShowStatus(failure);
            if (std::find(writeFailures.begin(), writeFailures.end(), failure) ==
                writeFailures.end())
                writeFailures.push_back(failure);
        });
    };
    TSheetMaker maker(options, FList.Items(), Loader(), std::move(callbacks));
    stopToken_.Reset();
    maker.SetCancelToken(&stopToken_);
    TMakeResult result;
    bool viewed = false;
    std::string viewError;
    {
        const TRunningLook look(*this);
        RunInBackground(
            [&] {
                if (make) {
                    result = maker.Make();
                } else {
                    viewed = maker.ViewOnly(caret, &viewError);
                }
            },
            [this] { StopRun(); }, Button1,
            [this](const QObject* window) {
                // Closing the main window: the run stops, then the program closes.
                if (window == this || window == static_cast<const QObject*>(windowHandle()))
                    closeAfterRun_ = true;
            });
    }
    const bool stopped = make ? result.stopped : !viewed && stopToken_.Cancelled();
    // What ended a run early, when not the user: a sheet or page that could not be written, a
    // folder that is not there, a drawing failure.
    const std::string failure = stopped ? std::string()
                                : make  ? (result.completed ? std::string() : result.error)
                                        : (viewed ? std::string() : viewError);
    if (make && donewin) {
        for (const std::string& line : writeFailures) donewin->ListBox1->addItem(QStr(line));
        donewin->SetNotRead(NotReadLines(maker.Unread()));
    }
    if (stopped) {
        ShowStatus(kDoneListStoppedLine);
        if (make && donewin) donewin->ListBox1->addItem(kDoneListStoppedLine);
    } else if (!failure.empty()) {
        ShowStatus(failure);
        // A sheet that could not be written ends the run with the write failure already listed.
        const bool listed =
            std::find(writeFailures.begin(), writeFailures.end(), failure) != writeFailures.end();
        if (make && donewin && !listed) donewin->ListBox1->addItem(QStr(failure));
    } else if (!maker.Unread().empty() && result.failedSheets == 0) {
        // The write failure stays in the status line where a sheet failed.
        ShowStatus(UnreadStatusText(maker.Unread()));
    }
    if (Target && !maker.Sheet().Empty()) Target->SetSheet(maker.Sheet());
    // A program closing shows nothing more.
    if (closeAfterRun_) return;
    if (make && donewin) questions_.ShowModal(*donewin);
    if (!make && viewed && Target) {
        Target->ShowOnScreen();
        Target->raise();
    }
}

void TMainForm::ShowRunFailure(bool make, const std::string& reason) {
    ShowStatus(reason);
    if (!make || !donewin || closeAfterRun_) return;
    donewin->ListBox1->addItem(QStr(reason));
    questions_.ShowModal(*donewin);
}

}  // namespace zorvik
