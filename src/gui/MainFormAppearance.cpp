// SPDX-License-Identifier: MIT
// The main window's appearance and output commands, and the window commands.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <string>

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
namespace {

constexpr int kListedSizes = static_cast<int>(kSheetSizes.size());

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// "W x H" (or "WxH", "W*H"; spaces around either number) into its two numbers; false for
// anything else. Numbers too long to be a side are read as too large, not wrapped.
bool ParseSizeText(const std::string& text, long long& width, long long& height) {
    size_t at = 0;
    const auto skipSpaces = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
    };
    const auto number = [&](long long& value) {
        skipSpaces();
        const size_t start = at;
        value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = std::min(value * 10 + (text[at] - '0'), 1LL << 40);
            ++at;
        }
        return at > start;
    };
    if (!number(width)) return false;
    skipSpaces();
    if (at >= text.size() || (text[at] != 'x' && text[at] != 'X' && text[at] != '*')) return false;
    ++at;
    if (!number(height)) return false;
    skipSpaces();
    return at == text.size();
}

}  // namespace

int TMainForm::CustomSizeEntry() const {
    // Its entry stands between the listed sizes and "Custom...".
    const bool shown = ComboBox1->count() == kListedSizes + 2;
    return customWidth_ > 0 && shown ? kListedSizes : -1;
}

int TMainForm::AskSizeEntry() const { return ComboBox1->count() - 1; }

void TMainForm::SetCustomSize(int width, int height) {
    if (CustomSizeEntry() >= 0) ComboBox1->removeItem(kListedSizes);
    const bool any = width > 0 && height > 0;
    customWidth_ = any ? width : 0;
    customHeight_ = any ? height : 0;
    // Before the list is filled the size is only kept; filling it shows the entry.
    if (any && ComboBox1->count() == kListedSizes + 1) {
        ComboBox1->insertItem(kListedSizes, QStr(SizeText(width, height)));
        ComboBox1->setCurrentIndex(kListedSizes);
    }
}

void TMainForm::AskCustomSize() {
    const int previous = CustomSizeEntry() >= 0 ? CustomSizeEntry() : listIndex_;
    const TSheetSize& listed = SheetSizeAt(listIndex_);
    std::string text = customWidth_ > 0 ? SizeText(customWidth_, customHeight_)
                                        : SizeText(listed.width, listed.height);
    if (!questions_.InputQuery("Custom Size", "Sheet size in pixels (W x H):", text)) {
        ComboBox1->setCurrentIndex(previous);
        return;
    }
    long long width = 0, height = 0;
    std::string problem;
    if (!ParseSizeText(text, width, height)) {
        problem = "\"" + text + "\" is not a size: write it as width x height, e.g. 3508 x 2480";
    } else {
        problem = CustomSheetSizeProblem(width, height);
    }
    if (!problem.empty()) {
        questions_.ShowWarning("Cannot use this sheet size: " + problem, "Custom Size");
        ComboBox1->setCurrentIndex(previous);
        return;
    }
    // A size of the list is that entry, not a custom one.
    for (int i = 0; i < kListedSizes; ++i) {
        if (kSheetSizes[static_cast<size_t>(i)].width == width &&
            kSheetSizes[static_cast<size_t>(i)].height == height) {
            SetCustomSize(0, 0);
            ComboBox1->setCurrentIndex(i);
            listIndex_ = i;
            return;
        }
    }
    SetCustomSize(static_cast<int>(width), static_cast<int>(height));
}

void TMainForm::ComboBox1Change() {
    const int entry = ComboBox1->currentIndex();
    if (entry == AskSizeEntry() && entry >= kListedSizes) {
        AskCustomSize();
    } else if (entry >= 0 && entry < kListedSizes) {
        // A listed size drops the custom one.
        listIndex_ = entry;
        SetCustomSize(0, 0);
    }
    const TSheetOptions options = Options();
    if (Target) Target->SetSheetSize(options.SheetWidth(), options.SheetHeight());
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
