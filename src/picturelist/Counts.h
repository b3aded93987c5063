// SPDX-License-Identifier: MIT
#pragma once
// What UpdateCounts shows: everything on the main window that follows from the list and the
// options.
#include <string>

#include "picturelist/PictureList.h"
#include "sheets/SheetOptions.h"

namespace zorvik {

struct TCounts {
    int pageCount = 0;                 // FPageCount: sheets needed for the list at this grid
    std::string imageCountText;        // ImageCountLabel: "12 Images"
    std::string fileCountText;         // FileCountLabel: "1 Files"
    int thumbWidth = 0;                // thumbnail window's client size: one cell of the sheet
    int thumbHeight = 0;               //   as laid out (sheets/SheetLayout)
    bool makeEnabled = false;          // "Make !": entries and a non-empty output folder
    bool viewOnlyEnabled = false;      // "View Only": entries
    bool showFileNameEnabled = false;  // "Show FileName": the list has a current entry
    int thumbPictureHeight = 0;        // the height of the cell's picture area, above its label
};

// options need not be clamped: a size index outside 0..5 counts as entry 0 and the grid counts
// are brought into 2..16, as the controls holding them would.
TCounts ComputeCounts(const TPictureList& list, const TSheetOptions& options);

}  // namespace zorvik
