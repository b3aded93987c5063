// SPDX-License-Identifier: MIT
#pragma once
// One of our plug-ins' formats fuzzed as the plug-in's entry points drive it, with its answer
// taken through the host's checked conversion, as a helper's answer is: the probe, the picture
// information, the decoded picture handed over as DIB blocks (malloc'd at exactly their sizes,
// so that AddressSanitizer sees every read past them), and the host's conversion of them with the
// size the information reported.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "platform/Errors.h"
#include "plugins/SpiPlugin.h"
#include "reading/Spiload.h"
#include "zorvik/spi.h"

namespace zorvik::fuzz {

inline int FuzzPluginFormat(const spi::Format& format, const char* fileName, const uint8_t* data,
                            size_t size) {
    const std::span<const uint8_t> input(data, size);
    std::vector<uint8_t> head(SPI_HEADER_BYTES, 0);
    std::copy_n(data, std::min<size_t>(size, SPI_HEADER_BYTES), head.begin());
    (void)format.IsMine(fileName, head);

    int width = 0;
    int height = 0;
    try {
        const spi::PictureSize reported = format.ReadSize(input);
        spi::CheckSize(reported.width, reported.height);
        width = reported.width;
        height = reported.height;
    } catch (const std::bad_alloc&) {
    } catch (const std::exception&) {
    }
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    try {
        const Bitmap picture = format.Decode(input);
        spi::CheckSize(picture.Width(), picture.Height());
        const auto [info, bits] = spi::BitmapToDib(picture);
        const std::unique_ptr<void, FreeDeleter> ownInfo(info);
        const std::unique_ptr<void, FreeDeleter> ownBits(bits);
        (void)PluginDibToBitmap(info, bits, width, height);
    } catch (const std::bad_alloc&) {
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace zorvik::fuzz
