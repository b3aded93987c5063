// SPDX-License-Identifier: MIT
#pragma once
// Sorting the picture list (Image List menu, "Sort").
#include "picturelist/PictureList.h"

namespace zorvik {

enum class TListOrder {
    Name,       // byte order of the full names: by folder, then by file name
    Natural,    // as Name, but runs of digits compared as numbers: p2 before p10
    DateTaken,  // when the photo was taken (Exif), else the file's time; oldest first
    FileTime,   // the file's modification time, oldest first
};

// Sorts the list; the selection and the current entry stay with their names. Entries of equal
// time go in name order; names that are no file (any more) go last, in name order. Reads each
// file's head for DateTaken, its status for DateTaken and FileTime.
void SortPictureList(TPictureList& list, TListOrder order);

}  // namespace zorvik
