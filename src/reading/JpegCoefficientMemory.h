// SPDX-License-Identifier: MIT
#pragma once
// libjpeg keeps every coefficient of a progressive picture (and of any picture read in
// buffered-image mode) in a buffer the size of the whole picture, which it allocates through
// malloc and then clears: for a large photo, tens of MiB faulted in page by page and written
// over twice on every read, most of the time such a read takes. This gives those buffers fresh
// anonymous memory instead, which the system hands out already cleared (in huge pages where it
// allows them), and returns it when libjpeg frees the picture's memory.
#include <cstdio>

#include <jpeglib.h>

namespace zorvik {

// Installs the buffers' memory on a decompressor just created (before jpeg_start_decompress).
// Uses cinfo->client_data.
void UseFreshCoefficientMemory(j_decompress_ptr cinfo);

}  // namespace zorvik
