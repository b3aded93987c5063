// SPDX-License-Identifier: MIT
#include "sheets/SheetMaker.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Paths.h"
#include "platform/SafeFileWriter.h"
#include "sheets/DoneList.h"
#include "sheets/HtmlPage.h"
#include "sheets/JpegWriter.h"
#include "sheets/OutputFileName.h"
#include "sheets/PngEncoder.h"
#include "sheets/SheetDrawing.h"
#include "sheets/Utiils.h"

namespace zorvik {

namespace {

const char kWriteFailed[] = "Write failed.";
const char kStoppedText[] = "Run stopped";

// Thrown inside a run when the cancel token is set; caught by Make and ViewOnly.
struct TRunStopped {};

// Thrown by Make's run when a sheet's JPEG could not be written: a disk that is full, or a
// folder that has gone, takes the next sheets as well, so the run ends there like a stop.
struct TSheetNotWritten {
    std::string reason;
};

std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

TSheetMaker::TSheetMaker(const TSheetOptions& options, StringList pictures, PictureLoader loader,
                         TSheetCallbacks callbacks)
    : options_(options),
      pictures_(std::move(pictures)),
      loader_(std::move(loader)),
      callbacks_(std::move(callbacks)),
      layout_(SheetLayout(options)) {
    options_.Clamp();
    if (!loader_) loader_ = BuiltInPictureLoader();
}

std::pair<int, int> TSheetMaker::DrawSize(int width, int height) const {
    TFitBounds fitted;
    if (!FitPicture(width, height, layout_.PictureAreaWidth(), layout_.PictureAreaHeight(), fitted))
        return {0, 0};
    const Rect r = layout_.PictureRect(0, 0, fitted);
    return {std::max(r.Width(), 0), std::max(r.Height(), 0)};
}

void TSheetMaker::StartFeed(int first, int last) {
    feed_.reset();
    TFeedSettings settings;
    settings.drawSize = [this](int width, int height) { return DrawSize(width, height); };
    settings.smooth = options_.smooth;
    settings.look = PictureLook(options_);
    settings.jobs = DecodeJobs(options_.jobs);
    // The sheet bitmap and its encoded copy come out of the same budget: a large sheet leaves
    // less for the pictures read ahead (the picture the drawing needs next is always read).
    const int64_t sheetBytes = int64_t{options_.SheetWidth()} * options_.SheetHeight() * 3 * 2;
    settings.budget =
        std::max<int64_t>((int64_t{std::max(options_.memoryMiB, 1)} << 20) - sheetBytes, 0);
    feed_ = std::make_unique<TPictureFeed>(pictures_, first, last, loader_, std::move(settings));
}

TMakeResult TSheetMaker::Make() {
    run_ = TMakeResult{};
    run_.folder = options_.outputFolder;
    unread_.clear();
    html_.clear();
    prevPage_.clear();
    usedNames_.clear();
    savedPage_.clear();
    savedBackLineIndex_ = -1;
    try {
        const int count = static_cast<int>(pictures_.size());
        const int lastPage = PageCount() - 1;
        StartFeed(0, count);
        int page = 0;
        for (int start = 0; start < count; start += options_.CellsPerSheet()) {
            if (StopAsked()) throw TRunStopped{};
            MakeSheet(start, true, page, lastPage);
            ++page;
        }
        run_.completed = true;
    } catch (const TRunStopped&) {
        run_.stopped = true;
        run_.error = kStoppedText;
        try {
            LinkPagesOfStoppedRun();
        } catch (...) {
            run_.error = FailureText(std::current_exception());
        }
    } catch (const TSheetNotWritten& failure) {
        run_.error = "Write failed: " + options_.outputFolder;
        if (!failure.reason.empty()) run_.error += ": " + failure.reason;
        try {
            LinkPagesOfStoppedRun();
        } catch (...) {
            run_.error = FailureText(std::current_exception());
        }
    } catch (...) {
        run_.error = FailureText(std::current_exception());
    }
    feed_.reset();
    html_.clear();
    savedPage_.clear();
    run_.unread = unread_;
    return run_;
}

void TSheetMaker::LinkPagesOfStoppedRun() {
    // The page saved last becomes the end of the chain: it keeps "Back" only, and every
    // earlier page gets its Next link, as after the last page of a whole run.
    if (!options_.makeHtml || savedPage_.empty() || prevPage_.empty()) return;
    prevPage_ = LinkNextPages(savedPage_, savedBackLineIndex_, prevPage_, options_.outputFolder);
}

bool TSheetMaker::ViewOnly(int caretIndex, std::string* error) {
    html_.clear();
    unread_.clear();
    try {
        MakeSheet(caretIndex < 0 ? 0 : caretIndex, false, 0, 0);
        feed_.reset();
        return true;
    } catch (const TRunStopped&) {
        feed_.reset();
        if (error) *error = kStoppedText;
        return false;
    } catch (...) {
        feed_.reset();
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

void TSheetMaker::MakeSheet(int start, bool write, int page, int lastPage) {
    if (start < 0) throw std::out_of_range("Sheet start below 0");
    const int width = options_.SheetWidth();
    const int height = options_.SheetHeight();
    // The sheet bitmap is reused from sheet to sheet; only a new size makes a new one.
    if (sheet_.Width() != width || sheet_.Height() != height || sheet_.BitCount() != 24) {
        sheet_ = Bitmap(width, height, 24);
    }
    const int cells = options_.CellsPerSheet();
    const std::string& folder = options_.outputFolder;

    if (write) {
        SheetFileName(folder, options_.prefix, 0);  // an unusable folder ends the run here
        html_.clear();  // the page's body; its head follows once the sheet has its name
    }
    if (callbacks_.progress) callbacks_.progress(0, cells);

    Canvas canvas(sheet_);
    canvas.brushColor = options_.backgroundColor;
    canvas.FillRect({0, 0, sheet_.Width(), sheet_.Height()});
    if (write) AddHtmlMapStart(html_);
    canvas.font = options_.nameFont;

    const int count = static_cast<int>(pictures_.size());
    // Pictures are read ahead in list order; a sheet drawn on its own reads its own.
    if (!feed_ || feed_->NextIndex() != start) StartFeed(start, std::min(count, start + cells));
    // Cells in row order; the cells after the last picture stay untouched.
    for (int n = 0; n < cells && start + n < count; ++n) {
        const int row = n / options_.divX;
        const int column = n % options_.divX;
        const std::string& fileName = pictures_[static_cast<size_t>(start + n)];
        // A picture that cannot be read leaves the cell picture empty: the fit keeps the
        // previous placement and nothing is drawn, but the cell gets its frame and label.
        // The cell picture is the picture as drawn into its rectangle, so the stretch below
        // copies it one to one.
        cell_ = feed_->Next();
        if (cell_.Failed()) unread_.push_back({start + n, fileName, cell_.failure});
        if (layout_.PictureAreaHeight() > 0) {
            FitPicture(cell_.width, cell_.height, layout_.PictureAreaWidth(),
                       layout_.PictureAreaHeight(), fitted_);
        } else {
            fitted_ = {};  // the label band takes the whole cell: no room for a picture
        }
        if (callbacks_.placed) callbacks_.placed(cell_, fitted_, fileName);

        const Rect cell = layout_.Cell(row, column);
        canvas.brushColor = clBlack;
        canvas.FrameRect(cell);
        canvas.StretchDraw(layout_.PictureRect(row, column, fitted_), cell_.picture);
        // The map area covers the whole cell, label band included.
        if (write) AddHtmlArea(html_, cell, RelativePath(folder, fileName));
        if (options_.showFileName) {
            DrawFileNameLabel(fileName, canvas, layout_.Label(row, column), options_.nameBackColor,
                              options_.elideLabels);
        }
        feed_->Drawn();
        if (callbacks_.progress) callbacks_.progress(n + 1, cells);
        // A stop ends the run after the picture in hand: a sheet with cells still to fill is
        // not written; one just completed is, and the run stops before the next.
        const bool sheetComplete = n + 1 == cells || start + n + 1 == count;
        if (!sheetComplete && StopAsked()) throw TRunStopped{};
    }
    if (!options_.captionText.empty()) {
        // The caption's box takes the sheet's background colour.
        DrawCaption(canvas, options_.captionText, options_.captionFont, layout_.Caption(),
                    options_.backgroundColor);
    }
    if (callbacks_.progress) callbacks_.progress(0, cells);
    if (write) WriteSheet(page, lastPage);
}

bool TSheetMaker::WriteSheetFile(std::string& name, std::string& reason) {
    std::vector<uint8_t> encoded;
    const TSheetFormat format = options_.sheetFormat;
    const bool encodedOk =
        format == TSheetFormat::Png
            ? EncodeSheetPng(sheet_, encoded)
            : EncodeSheetJpeg(sheet_, options_.jpegQuality, options_.grayScale, encoded);
    if (!encodedOk) reason = "the sheet could not be encoded";
    // A number this run has used, written or failed, is not handed out again: no sheet or page
    // of the run replaces another, and no page links to itself.
    const auto taken = [this](const std::string& n) {
        return usedNames_.contains(n) || SheetNameTaken(n);
    };
    for (;;) {
        name = OutputFileName(options_.outputFolder, options_.prefix, taken, options_.makeHtml,
                              format);
        usedNames_.insert(name);
        if (!encodedOk) return false;
        // Claimed, never replaced: another run writing into the same folder may have taken the
        // name since the search; then the sheet moves on to the next free number.
        int error = 0;
        const TFileWriteResult result =
            WriteFileSafely(name, encoded, TFileWriteMode::Claim, &error);
        if (result == TFileWriteResult::Failed)
            reason = error != 0 ? std::strerror(error) : "cannot write the file";
        if (result != TFileWriteResult::NameTaken) return result == TFileWriteResult::Written;
    }
}

void TSheetMaker::WriteSheet(int page, int lastPage) {
    const std::string& folder = options_.outputFolder;
    TSheetRecord sheet;
    sheet.written = WriteSheetFile(sheet.fileName, sheet.reason);
    if (sheet.written) sheet.reason.clear();
    const std::string line = DoneListLine(sheet.fileName, sheet.written);
    if (!sheet.written) {
        ++run_.failedSheets;
        if (callbacks_.status) callbacks_.status(kWriteFailed);
    }
    run_.doneLines.push_back(line);
    run_.sheets.push_back(sheet);
    if (callbacks_.sheetDone) callbacks_.sheetDone(line, sheet);
    // No page for a sheet that is not there; the pages written so far end the chain.
    if (!sheet.written) throw TSheetNotWritten{sheet.reason};

    if (!options_.makeHtml) return;
    const std::string& name = sheet.fileName;
    StringList body = std::move(html_);
    WriteHtmlHead(html_, name);
    html_.insert(html_.end(), body.begin(), body.end());
    AddHtmlImage(html_, name, sheet_.Width(), sheet_.Height());
    backLineIndex_ = AddHtmlBack(html_, prevPage_);
    AddHtmlEnd(html_);
    const std::string pageName = PageFileName(name);
    SaveStringsToFile(html_, pageName);
    run_.sheets.back().pageName = pageName;
    prevPage_ = pageName;
    savedPage_ = html_;
    savedBackLineIndex_ = backLineIndex_;
    if (page == lastPage) prevPage_ = LinkNextPages(html_, backLineIndex_, prevPage_, folder);
}

}  // namespace zorvik
