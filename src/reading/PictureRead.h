// SPDX-License-Identifier: MIT
#pragma once
// What reading one picture file gives: the picture as it was asked for, or why it could not be
// read. Made where the file is read (ReadPicture, LoadPicture.h) and carried with the picture
// through the reading ahead to the sheet and the front ends.
#include <string>

#include "platform/Bitmap.h"
#include "platform/Sampling.h"

namespace zorvik {

struct TPictureRead {
    // The picture as asked (TSampling): whole, or only as drawn when a draw size was asked for
    // (then empty for a picture drawn at no size). Empty when it could not be read.
    Bitmap picture;
    // The full picture's width and height, upright; 0 x 0 when it could not be read.
    int width = 0;
    int height = 0;
    // Why it could not be read; empty when it was.
    std::string failure;

    bool Failed() const { return !failure.empty(); }
};

// A read that failed for reason (a general one when reason is empty).
TPictureRead FailedRead(std::string reason);

// A whole picture, already upright and shown as asked, as the request wants it: reduced to the
// size it is drawn at (nearest or smooth, as asked) when the request gives a draw size.
TPictureRead PictureAsAsked(Bitmap whole, const TSampling& request);

}  // namespace zorvik
