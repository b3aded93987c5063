// SPDX-License-Identifier: MIT
#include "reading/PictureRead.h"

#include <algorithm>
#include <utility>

#include "platform/RowSampler.h"

namespace zorvik {

TPictureRead FailedRead(std::string reason) {
    TPictureRead read;
    // Failed() tests only for a non-empty text, so an empty reason must be replaced or the failure
    // would pass as success.
    read.failure = reason.empty() ? "cannot read the picture" : std::move(reason);
    return read;
}

TPictureRead PictureAsAsked(Bitmap whole, const TSampling& request) {
    TPictureRead read;
    read.width = whole.Width();
    read.height = whole.Height();
    if (!request.drawSize || whole.Empty()) {
        read.picture = std::move(whole);
        return read;
    }
    const auto [drawWidth, drawHeight] = request.drawSize(read.width, read.height);
    // Four bytes a pixel: 200 x 100 holds 80000. Negative sides count as 0, and the 64-bit first
    // factor keeps the product from overflowing int.
    request.Hold(int64_t{std::max(drawWidth, 0)} * std::max(drawHeight, 0) * 4);
    read.picture = SamplePicture(whole, drawWidth, drawHeight, request.smooth);
    return read;
}

}  // namespace zorvik
