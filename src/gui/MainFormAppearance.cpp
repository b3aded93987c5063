// SPDX-License-Identifier: MIT
// The main window's appearance and output commands, and the window commands.
#include <QComboBox>
#include <QLineEdit>

#include "gui/FolderList.h"
#include "gui/MainForm.h"
#include "gui/ModalQuestions.h"
#include "gui/PreviewPanel.h"
#include "gui/QtConvert.h"
#include "gui/SelDirDlg.h"
#include "gui/TargetWindow.h"
#include "gui/UpDown.h"
#include "gui/VersionWindow.h"
#include "platform/Errors.h"

namespace zorvik {

void TMainForm::ComboBox1Change() {
    const TSheetSize& size = SheetSizeAt(ComboBox1->currentIndex());
    if (Target) Target->SetSheetSize(size.width, size.height);
    UpdateCounts();
}

void TMainForm::UpDown1Click() { UpdateCounts(); }
void TMainForm::UpDown2Click() { UpdateCounts(); }
void TMainForm::PrefixChange() { UpdateCounts(); }
void TMainForm::OutpuFolderChange() { UpdateCounts(); }

void TMainForm::SetBackgroundColor1Click() {
    TColor color = PreviewPanel->Color();
    if (questions_.ChooseColor(color)) PreviewPanel->SetColor(color);
}

void TMainForm::FilenameBackGroundColor1Click() {
    // Opens on the sheet background colour, not on the current label colour.
    TColor color = PreviewPanel->Color();
    if (questions_.ChooseColor(color)) FNameBackColor = color;
    ImageList1Click();
}

void TMainForm::CaptionText1Click() {
    // Cancel returns the empty default: it removes the caption.
    FCaptionText = InputBox(questions_, "Input Caption", "Caption", "");
    UpdateCounts();  // the caption's band changes the cells
}

void TMainForm::CaptionFont1Click() {
    questions_.ChooseFont(FCaptionFont);
    UpdateCounts();
}

void TMainForm::Top1Click() {
    Top1->setChecked(true);
    Bottom1->setChecked(false);
}

void TMainForm::Bottom1Click() {
    Bottom1->setChecked(true);
    Top1->setChecked(false);
}

void TMainForm::SpeedButton1Click() {
    if (!DirSel) return;
    // It opens at the current output folder; at the folder it last showed when that is not one.
    const std::string folder = Options().outputFolder;
    if (!folder.empty()) {
        try {
            DirSel->DirectoryListBox1->SetDirectory(QStr(folder));
        } catch (const EFileError&) {
        }
    }
    if (questions_.ShowModal(*DirSel) == QDialog::Accepted)
        OutpuFolder->setText(DirSel->Directory());
}

void TMainForm::About1Click() {
    if (Version) questions_.ShowModal(*Version);
}

void TMainForm::Exit1Click() { close(); }

}  // namespace zorvik
