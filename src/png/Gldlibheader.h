// SPDX-License-Identifier: MIT
#pragma once
// Types shared by the parts of the PNG reader.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Errors.h"

namespace zorvik {

class TGLDPNGReadStream;

// Every error of the PNG reader about bad data; the message is one of the reader's fixed texts.
class EGLDPNG : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// Chunks handled so far in one load.
enum TGLDPNGChunkFlag : uint32_t {
    pcIHDR = 1u << 0,  // header read
    pcIDAT = 1u << 1,  // image data decoded; later IDAT chunks are skipped
    pcIEND = 1u << 2,  // end chunk seen
    pcPLTE = 1u << 3,  // palette read
    pcTPNG = 1u << 4,  // private chunk read
};
using TGLDPNGChunk = uint32_t;

// Asked for the row password when a file says its rows are stored under one.
using TGLDPNGPasswordEvent = std::function<void(TGLDPNGReadStream& sender, std::string& password)>;
// Called for every image row (data after the filter byte) while a password is in force; may
// change the row in place. lineno counts rows across all passes from 0.
using TGLDPNGDECodeEvent =
    std::function<void(TGLDPNGReadStream& sender, uint8_t* pbuf, int32_t buflen, int32_t lineno,
                       const std::string& password)>;

// Single-bit masks of the columns 0..7 of a 1-bit row byte.
inline constexpr uint8_t BitROr[8] = {128, 64, 32, 16, 8, 4, 2, 1};

// Colour value meaning "palette alpha read, not yet judged".
inline constexpr int32_t kTransPaletteAlpha = 0x01FFFFFF;

}  // namespace zorvik
