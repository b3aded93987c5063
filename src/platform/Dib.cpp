// SPDX-License-Identifier: MIT
#include "platform/Dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zorvik {

namespace {

// Reads a device-independent bitmap, given as a header block and a separate block of pixel data,
// into a Bitmap. ReadDibHeader checks the header and works out every size and offset; DibToBitmap
// calls it first, and the helpers after it rely on those checks instead of repeating them. Data
// then takes one of three paths: run-length pictures are unpacked into palette indexes, 16 and
// 32-bit pixels are split by channel masks, and other depths are copied row by row. Input that
// breaks a rule ends in EInvalidGraphic, so no partly decoded picture is returned.
constexpr size_t kCoreHeader = 12;
constexpr size_t kInfoHeader = 40;

[[noreturn]] void Fail(const std::string& why) { throw EInvalidGraphic("Invalid bitmap: " + why); }

// Little-endian, with no bounds check: the caller must already know that at + 1 lies inside d.
uint16_t U16(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}
// Little-endian like U16, so bytes 28 00 00 00 give 40. Each byte is widened to unsigned before
// its shift, because a byte of 0x80 or more moved up 24 bits does not fit a signed int.
uint32_t U32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
           (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

using Header = DibHeader;

}  // namespace

DibHeader ReadDibHeader(std::span<const uint8_t> info) {
    // The size field takes four bytes and decides how the rest is read, so it must be present
    // before anything else is looked at.
    if (info.size() < 4) Fail("the header is missing");
    Header h;
    h.size = U32(info, 0);
    const bool known = h.size == kCoreHeader || h.size == kInfoHeader || h.size == 52 ||
                       h.size == 56 || h.size == 108 || h.size == 124;
    if (!known) Fail("header size " + std::to_string(h.size) + " is not supported");
    // Covers the fixed offsets read below, which end at byte 12 of a core header and byte 36 of
    // the larger ones. Masks placed after a plain info header need their own check.
    if (info.size() < h.size)
        Fail("the header is cut short (" + std::to_string(info.size()) + " of " +
             std::to_string(h.size) + " bytes)");
    if (h.size == kCoreHeader) {
        // Core headers store unsigned 16-bit sizes, so they cannot express a top-down picture, and
        // their colour entries take three bytes.
        h.width = U16(info, 4);
        h.height = U16(info, 6);
        h.planes = U16(info, 8);
        h.bitCount = U16(info, 10);
        h.entrySize = 3;
        h.tableOffset = kCoreHeader;
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24)
            Fail(std::to_string(h.bitCount) + " bits per pixel are not supported");
    } else {
        h.width = static_cast<int32_t>(U32(info, 4));
        // Widened to 64 bits before the sign is dropped, since -2147483648 has no positive 32-bit
        // counterpart. A negative height means the first stored row is the top one.
        const int64_t height = static_cast<int32_t>(U32(info, 8));
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.planes = U16(info, 12);
        h.bitCount = U16(info, 14);
        h.compression = U32(info, 16);
        h.sizeImage = U32(info, 20);
        h.clrUsed = U32(info, 32);
        h.tableOffset = h.size;
        const bool bitfields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
        if (bitfields) {
            // A plain info header keeps its masks right after it; larger headers hold them.
            const size_t at = h.size == kInfoHeader ? kInfoHeader : 40;
            if (h.size == kInfoHeader) {
                // The masks push the colour table back: it starts at 52 after three masks and at
                // 56 after four.
                h.tableOffset += h.compression == kBiAlphaBitfields ? 16 : 12;
                if (info.size() < h.tableOffset) Fail("the colour masks are missing");
            }
            // Stored in the order red, green, blue, which DecodeMasked relies on.
            for (int i = 0; i < 3; ++i) h.masks[i] = U32(info, at + 4 * static_cast<size_t>(i));
            // The alpha mask follows them: in the header from V3 on, after a plain info header
            // only with BI_ALPHABITFIELDS. A 52-byte header holds three masks and no alpha.
            if (h.size >= 56 || (h.size == kInfoHeader && h.compression == kBiAlphaBitfields))
                h.alphaMask = U32(info, at + 12);
        }
        // Must come before the table size is computed, because the depth is used there as a shift
        // count.
        const int b = h.bitCount;
        if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
            Fail(std::to_string(b) + " bits per pixel are not supported");
        const bool ok = (h.compression == kBiRgb) ||
                        (h.compression == kBiRle8 && h.bitCount == 8) ||
                        (h.compression == kBiRle4 && h.bitCount == 4) ||
                        (bitfields && (h.bitCount == 16 || h.bitCount == 32));
        if (!ok)
            Fail("compression " + std::to_string(h.compression) + " with " +
                 std::to_string(h.bitCount) + " bits per pixel is not supported");
        // DecodeRle counts rows from the bottom and never looks at topDown.
        if ((h.compression == kBiRle8 || h.compression == kBiRle4) && h.topDown)
            Fail("compressed pictures cannot be stored top-down");
    }
    if (h.width <= 0 || h.height <= 0)
        Fail("invalid size " + std::to_string(h.width) + " x " + std::to_string(h.height));
    // Tested after the sign check, so two negative sizes cannot multiply into an acceptable count.
    // Later code casts width and height to int on the strength of this limit.
    if (h.width * h.height > kMaxPixels)
        Fail("a picture of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
             " pixels is larger than the limit of " + std::to_string(kMaxPixels) + " pixels");
    if (h.bitCount <= 8) {
        // A zero count means the full table for the depth, for example 16 entries at 4 bits. A
        // count above 256 is accepted if the bytes are there, and ReadColorTable then keeps the
        // first 256.
        h.colorEntries = h.clrUsed != 0 ? h.clrUsed : uint64_t{1} << h.bitCount;
        if (h.tableOffset + h.colorEntries * h.entrySize > info.size())
            Fail("the colour table of " + std::to_string(h.colorEntries) + " entries is cut short");
    }
    // Header, masks and colour table together: a 1-bit core header gives 12 + 2 * 3 = 18.
    h.infoBytes = h.tableOffset + h.colorEntries * h.entrySize;
    // Run-length data has no size that follows from the dimensions, so bitsBytes is not computed
    // for it and DibToBitmap goes by sizeImage.
    if (h.compression != kBiRle8 && h.compression != kBiRle4) {
        // Sizes are below 2^28 pixels here, so the row arithmetic fits easily in 64 bits.
        h.bitsBytes = static_cast<uint64_t>(BitmapStride(static_cast<int>(h.width), h.bitCount)) *
                      static_cast<uint64_t>(h.height);
    }
    return h;
}

namespace {

std::vector<RGBQuad> ReadColorTable(const Header& h, std::span<const uint8_t> info) {
    // ReadDibHeader checked that the whole table lies inside info.
    std::vector<RGBQuad> palette(static_cast<size_t>(std::min<uint64_t>(h.colorEntries, 256)));
    for (size_t i = 0; i < palette.size(); ++i) {
        const size_t at = h.tableOffset + i * h.entrySize;
        // Only blue, green and red are read, so the same code serves three-byte entries and longer
        // ones; the entry's reserved byte is set to 0.
        palette[i] = RGBQuad{info[at], info[at + 1], info[at + 2], 0};
    }
    return palette;
}

// One colour channel taken out of a 16 or 32-bit pixel and scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;
    // An empty mask leaves max at 0, which makes the channel read as 0 and avoids a division by
    // zero.
    explicit Channel(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    uint8_t operator()(uint32_t pixel) const {
        if (max == 0) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        // Adding half of max rounds to the nearest level. With mask 0x03E0, shift is 5 and max 31,
        // so a stored 16 gives (4080 + 15) / 31 = 132 and a stored 31 gives 255.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// The alpha mask of a 16 or 32-bit picture: declared by the header, or the fourth byte.
uint32_t AlphaMaskOf(const Header& h, TRgb32Byte fourthByte) {
    // Without bit fields the header declares no alpha, so the caller's view of the fourth byte
    // decides; 16-bit pixels then have none.
    if (h.compression == kBiRgb)
        return h.bitCount == 32 && fourthByte == TRgb32Byte::Alpha ? 0xFF000000u : 0;
    return h.alphaMask;
}

uint32_t Pixel32(const uint8_t* q) {
    return static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) |
           (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[3]) << 24);
}
uint32_t Pixel16(const uint8_t* q) { return static_cast<uint32_t>(q[0] | (q[1] << 8)); }

// True when some pixel has alpha bits set: an alpha of zeros everywhere is an unused channel.
bool AnyAlpha(const Header& h, std::span<const uint8_t> bits, size_t stride, uint32_t alphaMask) {
    if (alphaMask == 0) return false;
    const int w = static_cast<int>(h.width);
    for (int64_t r = 0; r < h.height; ++r) {
        // Rows are taken in storage order, as their place in the picture does not matter to this
        // test.
        const uint8_t* s = bits.data() + static_cast<size_t>(r) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = h.bitCount == 32 ? Pixel32(s + 4 * x) : Pixel16(s + 2 * x);
            if ((p & alphaMask) != 0) return true;
        }
    }
    return false;
}

// out is 24-bit, or 32-bit when alphaMask gives each pixel its alpha.
void DecodeMasked(const Header& h, std::span<const uint8_t> bits, size_t stride, Bitmap& out,
                  uint32_t alphaMask) {
    uint32_t masks[3] = {h.masks[0], h.masks[1], h.masks[2]};
    // Uncompressed pictures carry no masks, so the standard layouts apply: five bits a channel at
    // 16 bits, one byte a channel at 32.
    if (h.compression == kBiRgb) {
        if (h.bitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(alphaMask);
    const int n = out.BitCount() / 8;
    // With these masks the stored bytes are already blue, green, red and alpha, the order of the
    // output, so pixels copy unscaled. Copying n = 3 bytes drops the fourth; n = 4 needs the alpha
    // mask to be exactly that byte.
    const bool plain32 = h.bitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
                         masks[2] == 0xFF && (n == 3 || alphaMask == 0xFF000000u);
    const int w = static_cast<int>(h.width);
    for (int r = 0; r < out.Height(); ++r) {
        const uint8_t* s = bits.data() + static_cast<size_t>(r) * stride;
        uint8_t* d = out.ScanLine(h.topDown ? r : out.Height() - 1 - r);
        if (plain32) {
            for (int x = 0; x < w; ++x) std::memcpy(d + n * x, s + 4 * x, static_cast<size_t>(n));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t p = h.bitCount == 32 ? Pixel32(s + 4 * x) : Pixel16(s + 2 * x);
            uint8_t* q = d + n * x;
            q[0] = blue(p), q[1] = green(p), q[2] = red(p);
            if (n == 4) q[3] = alpha(p);
        }
    }
}

// Run-length data: pixels outside the picture are dropped, pixels never written stay index 0,
// and data that ends early without its end mark leaves the rest at index 0.
void DecodeRle(const Header& h, std::span<const uint8_t> data, Bitmap& out) {
    const bool four = h.compression == kBiRle4;
    const int64_t w = h.width;
    const int64_t height = h.height;
    int64_t x = 0;
    int64_t row = 0;  // counted from the bottom
    // Writes one index at the current position and moves right even when the pixel is dropped, so
    // the position stays in step with the data.
    const auto put = [&](int index) {
        if (x >= 0 && x < w && row < height) {
            uint8_t* line = out.ScanLine(static_cast<int>(height - 1 - row));
            if (four) {
                // Two pixels share a byte, the left one in the high half: x = 5 changes the low
                // half of byte 2 and keeps pixel 4.
                uint8_t& b = line[x >> 1];
                b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | index)
                            : static_cast<uint8_t>((b & 0x0F) | (index << 4));
            } else {
                line[x] = static_cast<uint8_t>(index);
            }
        }
        ++x;
    };
    size_t i = 0;
    // Commands come in byte pairs, so a lone last byte is ignored. Rows only increase, so nothing
    // after the top row could draw.
    while (i + 1 < data.size() && row < height) {
        const int count = data[i];
        const int value = data[i + 1];
        i += 2;
        // A run repeats its value; at 4 bits the two halves alternate, so count 5 with value 0x12
        // writes 1, 2, 1, 2, 1.
        if (count > 0) {
            // Runs longer than the row would only write dropped pixels.
            for (int k = 0; k < count && x < w; ++k)
                put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            // The two offset bytes follow the command pair. Both are unsigned, so the position
            // never moves back.
            if (i + 2 > data.size()) Fail("the run-length data is cut short");
            x += data[i];
            row += data[i + 1];
            i += 2;
        } else {  // a literal run, padded to an even number of bytes
            const size_t bytes =
                four ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
            // The padding byte is not required, so a final literal run may end without it; i then
            // passes the end and the loop stops.
            if (i + bytes > data.size()) Fail("the run-length data is cut short");
            for (int k = 0; k < value; ++k) {
                const uint8_t b =
                    data[i + (four ? static_cast<size_t>(k) / 2 : static_cast<size_t>(k))];
                put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            // Five 4-bit pixels fill 3 bytes and advance i by 4.
            i += bytes + (bytes & 1);
        }
    }
}

}  // namespace

Bitmap DibToBitmap(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                   TRgb32Byte fourthByte) {
    const Header h = ReadDibHeader(info);
    const std::vector<RGBQuad> palette = ReadColorTable(h, info);
    const int width = static_cast<int>(h.width);
    const int height = static_cast<int>(h.height);

    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        // A declared size must be present in full. Zero means none was declared, and all of bits
        // is then decoded.
        if (h.sizeImage > bits.size())
            Fail("the run-length data is cut short (" + std::to_string(bits.size()) + " of " +
                 std::to_string(h.sizeImage) + " bytes)");
        Bitmap out(width, height, h.bitCount);
        out.SetPalette(palette);
        DecodeRle(h, h.sizeImage != 0 ? bits.first(h.sizeImage) : bits, out);
        return out;
    }

    const size_t stride = BitmapStride(width, h.bitCount);
    const uint64_t needed = h.bitsBytes;
    // Must precede AnyAlpha, DecodeMasked and the row copy, which read height rows of stride bytes
    // without checking again.
    if (needed > bits.size())
        Fail("the pixel data is cut short (" + std::to_string(bits.size()) + " of " +
             std::to_string(needed) + " bytes)");

    if (h.bitCount == 16 || h.bitCount == 32) {
        const uint32_t alphaMask = AlphaMaskOf(h, fourthByte);
        // The output gets an alpha channel only if some pixel uses it; otherwise a picture whose
        // alpha is zero throughout would come out fully transparent.
        Bitmap out(width, height, AnyAlpha(h, bits, stride, alphaMask) ? 32 : 24);
        DecodeMasked(h, bits, stride, out, alphaMask);
        return out;
    }
    // Depths of 1, 4, 8 and 24 bits arrive here and keep their pixel format.
    Bitmap out(width, height, h.bitCount);
    out.SetPalette(palette);
    // The bitmap pads its rows exactly like a DIB, so rows copy whole.
    for (int r = 0; r < height; ++r)
        std::memcpy(out.ScanLine(h.topDown ? r : height - 1 - r),
                    bits.data() + static_cast<size_t>(r) * stride, stride);
    return out;
}

}  // namespace zorvik
