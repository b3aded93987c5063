// SPDX-License-Identifier: MIT
// The JPEG plug-in over our own JPEG reader, so that JPEG files stay readable when plug-ins
// serve all reading.
#include "plugins/JpegFrame.h"
#include "plugins/SpiPlugin.h"
#include "reading/JpegReader.h"

namespace zorvik::spi {

namespace {

bool IsJpeg(const char*, std::span<const uint8_t> head) { return StartsAsJpeg(head); }

Bitmap DecodeJpeg(std::span<const uint8_t> data) { return ReadJpegMemory(data); }

}  // namespace

const Format kJpegFormat{"JPEG reader",
                         {{"*.jpg;*.jpeg;*.jif;*.jpe", "JPEG picture"}},
                         IsJpeg,
                         JpegFrameSize,
                         DecodeJpeg};

}  // namespace zorvik::spi
