// SPDX-License-Identifier: MIT
#include "plugins/SpiPlugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/Errors.h"
#include "platform/FileBytes.h"
#include "zorvik/spi.h"

namespace zorvik::spi {

// Helpers of the entry points (internal to this file; the plug-in exports only the entry points).
namespace {

// Answers the host's four calls for the one format bound to kFormat. GetPluginInfo and IsSupported
// reply directly, while GetPictureInfo and GetPicture load the whole input through ReadInput, pass
// it to the format's ReadSize or Decode, and check the size that comes back. Those two run inside
// Guarded, which turns exceptions into result codes. No state is kept between calls, so each one
// reads its input afresh and the host may make them in any order.
int32_t CopyAnswer(const char* text, char* buf, int32_t buflen) {
    if (buf == nullptr || buflen <= 0) return 0;
    // One byte is held back for the terminator: a buffer of 4 takes 3 characters of a longer text,
    // and the count returned leaves the terminator out.
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(buflen - 1));
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return static_cast<int32_t>(n);
}

// The input of GetPictureInfo and GetPicture: a file read from the given offset to its end, or
// a memory block.
std::vector<uint8_t> ReadInput(const char* buf, intptr_t len, uint32_t flag) {
    if ((flag & SPI_INPUT_MASK) == SPI_INPUT_MEMORY) {
        if (buf == nullptr || len < 0) throw EInvalidGraphic("No data");
        const auto* data = reinterpret_cast<const uint8_t*>(buf);
        return std::vector<uint8_t>(data, data + len);
    }
    // For a file, buf is its path and len the offset where reading starts, so a negative len is
    // refused before the cast to unsigned.
    if ((flag & SPI_INPUT_MASK) != SPI_INPUT_FILE || buf == nullptr || len < 0) {
        throw EFileError("Unsupported input");
    }
    // Only a regular file is read: a pipe would hang the plug-in, a device never end.
    return ReadWholeFile(buf, kMaxPictureFileBytes, static_cast<uint64_t>(len));
}

// Runs one entry point's body, turning every exception into an error code: nothing may be
// thrown across the interface.
template <typename Body>
int32_t Guarded(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return SPI_NO_MEMORY;
    } catch (const EFileError&) {
        return SPI_FILE_READ_ERROR;
    } catch (const EInvalidGraphic&) {
        return SPI_BROKEN_DATA;
    } catch (...) {
        return SPI_INTERNAL_ERROR;
    }
}

}  // namespace

}  // namespace zorvik::spi

using zorvik::spi::CopyAnswer;
using zorvik::spi::Guarded;

#ifndef ZORVIK_SPI_FORMAT
#error "ZORVIK_SPI_FORMAT names the format of the plug-in this file is compiled into"
#endif
namespace {
// A reference needs only the format's address, so binding it does not depend on the masks having
// been constructed yet.
const zorvik::spi::Format& kFormat = zorvik::spi::ZORVIK_SPI_FORMAT;
}  // namespace
using zorvik::spi::ReadInput;

extern "C" {

SPI_EXPORT int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen) {
    if (infono == 0) return CopyAnswer("00IN", buf, buflen);
    if (infono == 1) return CopyAnswer(kFormat.description, buf, buflen);
    if (infono < 2) return 0;
    // From 2 on, the numbers go in pairs, even for the mask and odd for the name: 2 and 3 give n =
    // 0, 4 and 5 give n = 1.
    const size_t n = static_cast<size_t>(infono - 2) / 2;
    if (n >= kFormat.masks.size()) return 0;
    const auto& [mask, name] = kFormat.masks[n];
    return CopyAnswer(infono % 2 == 0 ? mask : name, buf, buflen);
}

SPI_EXPORT int32_t IsSupported(const char* filename, void* dw) {
    if (dw == nullptr) return 0;
    // The answer here is yes or no, not an error code, so an exception counts as no instead of
    // going through Guarded.
    try {
        return kFormat.IsMine(filename != nullptr ? filename : "",
                              std::span(static_cast<const uint8_t*>(dw), SPI_HEADER_BYTES))
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

SPI_EXPORT int32_t GetPictureInfo(const char* buf, intptr_t len, uint32_t flag,
                                  SpiPictureInfo* info) {
    if (info == nullptr) return SPI_INTERNAL_ERROR;
    return Guarded([&] {
        const std::vector<uint8_t> data = ReadInput(buf, len, flag);
        const zorvik::spi::PictureSize size = kFormat.ReadSize(data);
        zorvik::spi::CheckSize(size.width, size.height);
        // Cleared only after the size has been read and checked, so a failed call leaves the
        // caller's structure untouched.
        std::memset(info, 0, sizeof *info);
        info->width = size.width;
        info->height = size.height;
        info->colorDepth = static_cast<int16_t>(size.depth);
        info->hInfo = nullptr;
        return SPI_OK;
    });
}

SPI_EXPORT int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** pHBInfo,
                              void** pHBm, SpiProgress progress, intptr_t lData) {
    if (pHBInfo == nullptr || pHBm == nullptr) return SPI_INTERNAL_ERROR;
    return Guarded([&] {
        const std::vector<uint8_t> data = ReadInput(buf, len, flag);
        // The one point where the host can cancel: it comes before decoding, when there is no
        // picture to free yet.
        if (progress != nullptr && progress(0, 1, lData) != 0) return SPI_ABORTED;
        const zorvik::Bitmap bitmap = kFormat.Decode(data);
        zorvik::spi::CheckSize(bitmap.Width(), bitmap.Height());
        // The output pointers are set only once both blocks exist; on an error or abort they keep
        // their old values.
        const auto [info, bits] = zorvik::spi::BitmapToDib(bitmap);
        *pHBInfo = info;
        *pHBm = bits;
        // The result is ignored, as the blocks already belong to the host.
        if (progress != nullptr) progress(1, 1, lData);
        return SPI_OK;
    });
}

}  // extern "C"
