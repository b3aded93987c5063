#include "sheets/SheetMaker.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/Canvas.h"
#include "platform/Paths.h"
#include "sheets/DoneList.h"
#include "sheets/HtmlPage.h"
#include "sheets/JpegWriter.h"
#include "sheets/OutputFileName.h"
#include "sheets/SheetDrawing.h"
#include "sheets/Utiils.h"

namespace zorvik {

namespace {

const char kWriteFailed[] = "Write failed.";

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
      callbacks_(std::move(callbacks)) {
    options_.Clamp();
    if (!loader_) loader_ = BuiltInPictureLoader();
}

std::pair<int, int> TSheetMaker::DrawSize(int width, int height) const {
    TFitBounds fitted;
    if (!FitPicture(width, height, options_.CellWidth(), options_.CellHeight(), fitted))
        return {0, 0};
    const Rect r =
        PictureRect(0, 0, options_.CellWidth(), options_.CellHeight(), fitted, options_.space);
    return {std::max(r.Width(), 0), std::max(r.Height(), 0)};
}

void TSheetMaker::StartFeed(int first, int last) {
    feed_.reset();
    TFeedSettings settings;
    settings.drawSize = [this](int width, int height) { return DrawSize(width, height); };
    settings.smooth = options_.smooth;
    settings.jobs = DecodeJobs(options_.jobs);
    settings.budget = int64_t{std::max(options_.memoryMiB, 1)} << 20;
    feed_ = std::make_unique<TPictureFeed>(pictures_, first, last, loader_, std::move(settings));
}

TMakeResult TSheetMaker::Make() {
    run_ = TMakeResult{};
    run_.folder = options_.outputFolder;
    html_.clear();
    prevPage_.clear();
    try {
        const int count = static_cast<int>(pictures_.size());
        const int lastPage = PageCount() - 1;
        StartFeed(0, count);
        int page = 0;
        for (int start = 0; start < count; start += options_.CellsPerSheet()) {
            MakeSheet(start, true, page, lastPage);
            ++page;
        }
        run_.completed = true;
    } catch (...) {
        run_.error = FailureText(std::current_exception());
    }
    feed_.reset();
    html_.clear();
    return run_;
}

bool TSheetMaker::ViewOnly(int caretIndex, std::string* error) {
    html_.clear();
    try {
        MakeSheet(caretIndex < 0 ? 0 : caretIndex, false, 0, 0);
        feed_.reset();
        return true;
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
    const int cellWidth = options_.CellWidth();
    const int cellHeight = options_.CellHeight();
    const int cells = options_.CellsPerSheet();
    const std::string& folder = options_.outputFolder;

    if (write) WriteHtmlHead(html_, OutputFileName(folder, options_.prefix));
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
        cellPicture_.Clear();
        TFedPicture fed = feed_->Next();
        if (fed.error) std::rethrow_exception(fed.error);
        cellPicture_ = std::move(fed.picture);
        FitPicture(fed.width, fed.height, cellWidth, cellHeight, fitted_);
        if (callbacks_.placed) callbacks_.placed(cellPicture_, fitted_, fileName);

        const Rect cell = CellRect(row, column, cellWidth, cellHeight);
        canvas.brushColor = clBlack;
        canvas.FrameRect(cell);
        canvas.StretchDraw(PictureRect(row, column, cellWidth, cellHeight, fitted_, options_.space),
                           cellPicture_);
        if (write) AddHtmlArea(html_, cell, RelativePath(folder, fileName));
        if (options_.showFileName)
            DrawFileNameLabel(fileName, canvas, cell, options_.nameBackColor);
        feed_->Drawn();
        if (callbacks_.progress) callbacks_.progress(n + 1, cells);
    }
    if (write) {
        AddHtmlImage(html_, OutputFileName(folder, options_.prefix), width, height);
        backLineIndex_ = AddHtmlBack(html_, prevPage_);
    }
    if (!options_.captionText.empty()) {
        // The caption's box takes the sheet's background colour.
        DrawCaption(canvas, options_.captionText, options_.captionFont, options_.captionTop,
                    options_.backgroundColor);
    }
    if (callbacks_.progress) callbacks_.progress(0, cells);
    if (write) WriteSheet(page, lastPage);
}

void TSheetMaker::WriteSheet(int page, int lastPage) {
    const std::string& folder = options_.outputFolder;
    const std::string name = OutputFileName(folder, options_.prefix);
    const bool written = SaveSheetJpeg(sheet_, name, options_.jpegQuality, options_.grayScale);
    const std::string line = DoneListLine(name, written);
    if (!written) {
        ++run_.failedSheets;
        if (callbacks_.status) callbacks_.status(kWriteFailed);
    }
    run_.doneLines.push_back(line);
    if (callbacks_.sheetDone) callbacks_.sheetDone(line);

    if (!options_.makeHtml) return;
    AddHtmlEnd(html_);
    const std::string pageName = PageFileName(name);
    SaveStringsToFile(html_, pageName);
    prevPage_ = pageName;
    if (page == lastPage) prevPage_ = LinkNextPages(html_, backLineIndex_, prevPage_, folder);
}

}  // namespace zorvik
