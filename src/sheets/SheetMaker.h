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

#include "platform/Bitmap.h"
#include "platform/StringList.h"
#include "sheets/CancelToken.h"
#include "sheets/PictureFeed.h"
#include "sheets/PictureLoader.h"
#include "sheets/SheetOptions.h"
#include "sheets/ThumbFit.h"

namespace zorvik {

struct TSheetCallbacks {
    // The progress bar: (0, cells per sheet) when a sheet starts, one step per placed picture,
    // (0, cells per sheet) again when the sheet is drawn.
    std::function<void(int position, int maximum)> progress;
    // After each picture is read and fitted: the cell picture (empty when it could not be
    // read), its fitted rectangle inside a cell-sized area, and its file name. For the
    // thumbnail window. The cell picture is the picture as it is drawn into the fitted
    // rectangle (inset by the space), not the whole file.
    std::function<void(const Bitmap& picture, const TFitBounds& fitted,
                       const std::string& fileName)>
        placed;
    // The status line ("Write failed.").
    std::function<void(const std::string& text)> status;
    // One line of the output-done list as each sheet of a Make run is written or fails.
    std::function<void(const std::string& line)> sheetDone;
    // Before the sheetDone line of a sheet whose JPEG could not be written: its file name and
    // why (the system's error text).
    std::function<void(const std::string& fileName, const std::string& reason)> sheetFailed;
};

struct TMakeResult {
    std::string folder;      // the output folder of the run, as given
    StringList doneLines;    // the output-done list, one line per sheet in making order
    int failedSheets = 0;    // sheets whose JPEG could not be written
    bool completed = false;  // false when another failure or a stop ended the run early
    bool stopped = false;    // the cancel token ended the run: the sheets listed were written
    std::string error;       // that failure's message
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

    // "Make !": every sheet of the list, each written as a JPEG (and a page when makeHtml) in
    // the output folder under the first free name. A sheet whose JPEG cannot be written gets
    // "Write failed." and its "... failed" line, and the run goes on; any other failure (a page
    // that cannot be written or read back, an empty output folder) ends the run there.
    TMakeResult Make();

    // "View Only": one sheet starting at list item caretIndex (item 0 when -1), drawn into
    // Sheet(); nothing written. False (with the message in error) when a failure or a stop
    // ended it.
    bool ViewOnly(int caretIndex, std::string* error = nullptr);

    // The sheet bitmap, 24 bits, of the selected size: the last sheet drawn.
    const Bitmap& Sheet() const { return sheet_; }
    const TSheetOptions& Options() const { return options_; }
    const StringList& Pictures() const { return pictures_; }
    int PageCount() const { return options_.PageCount(static_cast<int>(pictures_.size())); }

    // One sheet whose first picture is item start. write: also collect the page lines, write
    // the JPEG (and the page), add the done line. page == lastPage marks the last sheet of a
    // Make run. Failures other than the JPEG write throw.
    void MakeSheet(int start, bool write, int page, int lastPage);

private:
    void WriteSheet(int page, int lastPage);
    // Encodes the sheet and writes it under the first free number; name receives the name
    // the sheet took (or, when it failed, the number it used up). True when written.
    bool WriteSheetJpeg(std::string& name, std::string& reason);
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

    std::unique_ptr<TPictureFeed> feed_;
    Bitmap sheet_;
    Bitmap cellPicture_;
    TFitBounds fitted_;
    StringList html_;                  // the page being built
    std::set<std::string> usedNames_;  // sheet names this Make run has used, written or failed
    std::string prevPage_;             // full name of the page saved last in this run
    int backLineIndex_ = -1;
    TMakeResult run_;  // the Make run in progress, or the last one
    const TCancelToken* cancel_ = nullptr;
    StringList savedPage_;  // the page saved last in this run, for chaining after a stop
    int savedBackLineIndex_ = -1;
};

}  // namespace zorvik
