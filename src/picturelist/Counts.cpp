// SPDX-License-Identifier: MIT
#include "picturelist/Counts.h"

#include "sheets/SheetLayout.h"

namespace zorvik {

TCounts ComputeCounts(const TPictureList& list, const TSheetOptions& options) {
    TSheetOptions clamped = options;
    clamped.Clamp();
    const int n = list.Count();
    TCounts counts;
    counts.pageCount = clamped.PageCount(n);
    counts.imageCountText = std::to_string(n) + " Images";
    counts.fileCountText = std::to_string(counts.pageCount) + " Files";
    // One cell as the sheets lay it out, and in it the area the picture is fitted into.
    const TSheetLayout layout = SheetLayout(clamped);
    counts.thumbWidth = layout.CellWidth();
    counts.thumbHeight = layout.CellHeight();
    counts.thumbPictureHeight = layout.PictureAreaHeight();
    counts.makeEnabled = n > 0 && !clamped.outputFolder.empty();
    counts.viewOnlyEnabled = n > 0;
    counts.showFileNameEnabled = list.ItemIndex() != -1;
    return counts;
}

}  // namespace zorvik
