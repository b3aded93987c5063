// SPDX-License-Identifier: MIT
#pragma once
// The sheet engine: the Make and View Only runs over a picture list. No user interface: it
// reports through callbacks, which run on the thread that runs the engine (a GUI that runs it
// off its own thread forwards them). An engine object holds all state of its runs; separate
// objects may run on separate threads.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/StringList.h"
#include "reading/PictureRead.h"
#include "sheets/CancelToken.h"
#include "sheets/PictureFeed.h"
#include "sheets/PictureLoader.h"
#include "sheets/SheetLayout.h"
#include "sheets/SheetOptions.h"
#include "sheets/ThumbFit.h"

namespace zorvik {

// One sheet of a Make run.
struct TSheetRecord {
    std::string fileName;  // the sheet's full file name (when not written, the number it used)
    std::string pageName;  // the full name of its page once saved; empty when none was
    bool written = false;
    std::string reason;  // why the sheet was not written (the system's error text)
};

// A picture of the list that could not be read; its cell stays empty.
struct TUnreadPicture {
    int index = 0;  // in the picture list
    std::string fileName;
    std::string reason;
};

struct TSheetCallbacks {
    // The progress bar: (0, cells per sheet) when a sheet starts, one step per placed picture,
    // (0, cells per sheet) again when the sheet is drawn.
    std::function<void(int position, int maximum)> progress;
    // After each picture is read and fitted, in list order: its read (the cell picture as it is
    // drawn into the fitted rectangle, inset by the space, not the whole file; or why it could
    // not be read, the picture then empty), its fitted rectangle inside the cell's picture area
    // (whose top-left is the cell's: the whole cell, or the cell above its label band), and its
    // file name. For the thumbnail window and the front ends' reports.
    std::function<void(const TPictureRead& read, const TFitBounds& fitted,
                       const std::string& fileName)>
        placed;
    // The status line ("Write failed.").
    std::function<void(const std::string& text)> status;
    // As each sheet of a Make run is written or fails: its line of the output-done list and
    // its record (the page not saved yet).
    std::function<void(const std::string& line, const TSheetRecord& sheet)> sheetDone;
};

struct TMakeResult {
    std::string folder;                  // the output folder of the run, as given
    StringList doneLines;                // the output-done list, one line per sheet
    std::vector<TSheetRecord> sheets;    // the same sheets, in making order
    std::vector<TUnreadPicture> unread;  // the pictures that could not be read, in list order
    int failedSheets = 0;                // sheets whose JPEG could not be written
    bool completed = false;              // false when a failure or a stop ended the run early
    bool stopped = false;  // the cancel token ended the run: the sheets listed were written
    std::string error;     // that failure's message
};

class TSheetMaker {
public:
    // The options are copied and clamped. loader reads each picture.
    TSheetMaker(const TSheetOptions& options, StringList pictures,
                PictureLoader loader = BuiltInPictureLoader(), TSheetCallbacks callbacks = {});

    // A run asked to stop through token ends after the picture in hand: the sheet being drawn
    // is dropped (no file of it), the sheets written before stay and their pages are chained,
    // the last one written getting no Next link. The token must outlive the runs.
    void SetCancelToken(const TCancelToken* token) { cancel_ = token; }

    // "Make !": every sheet of the list, each written as a JPEG or PNG file, as sheetFormat
    // says (and a page when makeHtml) in
    // the output folder under the first free name. A sheet whose JPEG cannot be written gets
    // "Write failed." and its "... failed" line, and ends the run as a stop does: no page for
    // it, the pages before chained to the last sheet written, the error "Write failed: FOLDER:
    // REASON". Any other failure (a page that cannot be written or read back, an empty output
    // folder) ends the run there too.
    TMakeResult Make();

    // "View Only": one sheet starting at list item caretIndex (item 0 when -1), drawn into
    // Sheet(); nothing written. False (with the message in error) when a failure or a stop
    // ended it.
    bool ViewOnly(int caretIndex, std::string* error = nullptr);
    // The pictures the last run (Make or View Only) could not read, in list order.
    const std::vector<TUnreadPicture>& Unread() const { return unread_; }

    // The sheet bitmap, 24 bits, of the selected size: the last sheet drawn.
    const Bitmap& Sheet() const { return sheet_; }
    const TSheetOptions& Options() const { return options_; }
    // Where the cells, pictures, labels and caption of the sheets go.
    const TSheetLayout& Layout() const { return layout_; }
    const StringList& Pictures() const { return pictures_; }
    int PageCount() const { return options_.PageCount(static_cast<int>(pictures_.size())); }

    // One sheet whose first picture is item start. write: also collect the page lines, write
    // the JPEG (and the page), add the done line. page == lastPage marks the last sheet of a
    // Make run. Failures other than the JPEG write throw.
    void MakeSheet(int start, bool write, int page, int lastPage);

private:
    void WriteSheet(int page, int lastPage);
    // Encodes the sheet in the options' format and writes it under the first free number; name
    // receives the name the sheet took (or, when it failed, the number it used up). True when
    // written.
    bool WriteSheetFile(std::string& name, std::string& reason);
    bool StopAsked() const { return cancel_ && cancel_->Cancelled(); }
    void LinkPagesOfStoppedRun();
    // Starts reading pictures first .. last - 1 ahead of the drawing.
    void StartFeed(int first, int last);

    // The size a picture of width x height is drawn at in a cell.
    std::pair<int, int> DrawSize(int width, int height) const;

    TSheetOptions options_;
    StringList pictures_;
    PictureLoader loader_;
    TSheetCallbacks callbacks_;
    TSheetLayout layout_;  // where the cells, pictures, labels and caption go

    std::unique_ptr<TPictureFeed> feed_;
    Bitmap sheet_;
    TPictureRead cell_;  // the picture of the cell being drawn
    TFitBounds fitted_;
    StringList html_;                  // the page being built
    std::set<std::string> usedNames_;  // sheet names this Make run has used, written or failed
    std::string prevPage_;             // full name of the page saved last in this run
    int backLineIndex_ = -1;
    TMakeResult run_;  // the Make run in progress, or the last one
    std::vector<TUnreadPicture> unread_;
    const TCancelToken* cancel_ = nullptr;
    StringList savedPage_;  // the page saved last in this run, for chaining after a stop
    int savedBackLineIndex_ = -1;
};

}  // namespace zorvik
