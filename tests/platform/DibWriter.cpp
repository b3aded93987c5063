// SPDX-License-Identifier: MIT
#include "DibWriter.h"

#include <bit>

namespace zorvik::test {

namespace {

// Appends the low 16 bits, low byte first, and drops anything above them. That is how the Core
// header's sizes are cut to 16 bits.
void AddU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void AddU32(std::vector<uint8_t>& out, uint32_t v) {
    AddU16(out, v & 0xFFFF);
    AddU16(out, v >> 16);
}

// Scales 0..255 to the range of the mask's field, rounding to the nearest step, and moves it into
// place. For 128 and mask 0xF800 the shift is 11 and the maximum 31, so (128 * 31 + 127) / 255 =
// 16 is shifted up. The mask must be one unbroken group of bits, and one wider than 24 bits could
// overflow the product.
uint32_t Pack(uint8_t value, uint32_t mask) {
    // An empty mask would give a shift of 32, which is undefined for a 32-bit value.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return ((static_cast<uint32_t>(value) * max + 127) / 255) << shift;
}

// Run-length rows: runs of equal pixels, and literal runs for stretches of single pixels.
std::vector<uint8_t> EncodeRle(const Bitmap& p, bool four) {
    std::vector<uint8_t> out;
    const int w = p.Width();
    // Run-length pictures are stored from the bottom row up, so topDown plays no part here.
    for (int y = p.Height() - 1; y >= 0; --y) {
        int x = 0;
        while (x < w) {
            int run = 1;
            // The count is a single byte, so a longer run is split after 255 pixels.
            while (x + run < w && run < 255 && p.PixelIndex(x + run, y) == p.PixelIndex(x, y))
                ++run;
            if (run >= 2) {
                const int i = p.PixelIndex(x, y);
                out.push_back(static_cast<uint8_t>(run));
                // A 4-bit run alternates between the two halves of its byte, so both get the same
                // index.
                out.push_back(static_cast<uint8_t>(four ? (i << 4 | i) : i));
                x += run;
                continue;
            }
            // Grows while the next pixel differs from the one after it, and so stops just before a
            // run. Indexes 1 2 3 4 4 give a literal of 3, and the two 4s become a run.
            int literal = 1;
            while (x + literal < w && literal < 255 &&
                   (x + literal + 1 >= w ||
                    p.PixelIndex(x + literal, y) != p.PixelIndex(x + literal + 1, y)))
                ++literal;
            // After a zero byte the values 0, 1 and 2 mean end of line, end of picture and move,
            // so a literal needs at least 3 pixels. Shorter ones go out as runs of one, a pixel
            // per pass.
            if (literal < 3) {
                out.push_back(1);
                const int i = p.PixelIndex(x, y);
                out.push_back(static_cast<uint8_t>(four ? (i << 4 | i) : i));
                ++x;
                continue;
            }
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(literal));
            size_t bytes = 0;
            for (int k = 0; k < literal; ++k) {
                const int i = p.PixelIndex(x + k, y);
                if (!four) {
                    out.push_back(static_cast<uint8_t>(i));
                    ++bytes;
                } else if (k % 2 == 0) {
                    out.push_back(static_cast<uint8_t>(i << 4));
                    ++bytes;
                } else {
                    out.back() = static_cast<uint8_t>(out.back() | i);
                }
            }
            // Literal data must end on an even byte count. Five 4-bit pixels take 3 bytes and get
            // a fourth; three take 2 and need none.
            if (bytes & 1) out.push_back(0);
            x += literal;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);  // end of line, or of the picture after the last one
    }
    return out;
}

}  // namespace

// Overwrites bytes that are already there, unlike AddU16, and throws std::out_of_range if they
// don't exist.
void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out.at(at) = static_cast<uint8_t>(v);
    out.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    PutU16(out, at, v & 0xFFFF);
    PutU16(out, at + 2, v >> 16);
}

// Produces the pixel data first, because the header records its size, then the header, any masks
// and the colour table in info. For 8 bits or fewer the picture must have a palette, as its
// indexes are copied and not matched by colour.
Dib WriteDib(const Bitmap& picture, const DibLayout& layout) {
    Dib dib;
    const int w = picture.Width(), h = picture.Height(), bits = layout.bitCount;
    uint32_t masks[3] = {layout.masks[0], layout.masks[1], layout.masks[2]};
    // Uncompressed 16-bit and 32-bit pixels have fixed fields, 5-5-5 and 8-8-8. These masks are
    // used for packing and are not written to the header.
    if (layout.compression == kRgb && bits == 16)
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    if (layout.compression == kRgb && bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;

    if (layout.compression == kRle8 || layout.compression == kRle4) {
        dib.bits = EncodeRle(picture, layout.compression == kRle4);
    } else {
        const size_t stride = BitmapStride(w, bits);
        // Zeros give the row padding its value and let the 1-bit and 4-bit pixels be ORed in.
        dib.bits.assign(stride * static_cast<size_t>(h), 0);
        for (int r = 0; r < h; ++r) {
            // r counts rows as stored and y as seen: with h = 7 the first stored row is y = 6
            // unless the layout is top-down.
            const int y = layout.topDown ? r : h - 1 - r;
            uint8_t* row = dib.bits.data() + static_cast<size_t>(r) * stride;
            for (int x = 0; x < w; ++x) {
                if (bits <= 8) {
                    const int i = picture.PixelIndex(x, y);
                    if (bits == 1)
                        row[x / 8] = static_cast<uint8_t>(row[x / 8] | (i << (7 - x % 8)));
                    if (bits == 4)
                        row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 ? i : i << 4));
                    if (bits == 8) row[x] = static_cast<uint8_t>(i);
                    continue;
                }
                const TColor c = picture.PixelColor(x, y);
                if (bits == 24) {
                    row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c),
                            row[3 * x + 2] = GetRValue(c);
                    continue;
                }
                const uint32_t v = Pack(GetRValue(c), masks[0]) | Pack(GetGValue(c), masks[1]) |
                                   Pack(GetBValue(c), masks[2]);
                for (int k = 0; k < bits / 8; ++k)
                    row[static_cast<size_t>(x * bits / 8 + k)] = static_cast<uint8_t>(v >> (8 * k));
            }
        }
    }

    std::vector<uint8_t>& info = dib.info;
    // A colour count of zero means a full table, 256 entries at 8 bits. The header below still
    // stores the zero.
    const uint32_t entries = bits > 8 ? 0 : (layout.clrUsed ? layout.clrUsed : 1u << bits);
    if (layout.header == DibHeader::Core) {
        AddU32(info, 12);
        AddU16(info, static_cast<uint32_t>(w));
        AddU16(info, static_cast<uint32_t>(h));
        AddU16(info, 1);
        AddU16(info, static_cast<uint32_t>(bits));
    } else {
        const uint32_t size = layout.header == DibHeader::Info ? 40
                              : layout.header == DibHeader::V4 ? 108
                                                               : 124;
        AddU32(info, size);
        AddU32(info, static_cast<uint32_t>(w));
        // A negative height marks rows stored from the top; -7 is written as 0xFFFFFFF9.
        AddU32(info, static_cast<uint32_t>(layout.topDown ? -h : h));
        AddU16(info, 1);
        AddU16(info, static_cast<uint32_t>(bits));
        AddU32(info, layout.compression);
        AddU32(info, static_cast<uint32_t>(dib.bits.size()));
        AddU32(info, 2835);
        AddU32(info, 2835);
        AddU32(info, bits > 8 ? 0 : layout.clrUsed);
        AddU32(info, 0);
        const bool fields = layout.compression == kBitfields;
        // The larger headers hold the masks in their own fields, which are there even when unused
        // and are then zero. The 40-byte header has no such fields, so its masks follow it, and
        // only for bit fields.
        if (size > 40) {
            for (uint32_t m : masks) AddU32(info, fields ? m : 0);
            AddU32(info, 0);           // alpha mask
            AddU32(info, 0x73524742);  // sRGB colour space
            // This works because info holds nothing but the header so far, 60 bytes at this point;
            // the colour table must come afterwards.
            info.resize(size, 0);      // end points, gamma, intent, profile
        } else if (fields) {
            for (uint32_t m : masks) AddU32(info, m);
        }
    }
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries beyond the picture's palette are written as black, so a table can be longer than
        // the palette.
        const RGBQuad q = i < picture.Palette().size() ? picture.Palette()[i] : RGBQuad{};
        info.push_back(q.blue);
        info.push_back(q.green);
        info.push_back(q.red);
        // Core tables have three bytes per colour, the others four.
        if (layout.header != DibHeader::Core) info.push_back(0);
    }
    return dib;
}

// Puts the 14-byte file header in front: signature, total size, a reserved zero and the offset of
// the pixels. For a 13 by 7 picture with 256 colours and a 40-byte header the offset is 14 + 40 +
// 1024 = 1078 and the size 1190.
std::vector<uint8_t> WriteBmpFile(const Dib& dib) {
    std::vector<uint8_t> file = {'B', 'M'};
    AddU32(file, static_cast<uint32_t>(14 + dib.info.size() + dib.bits.size()));
    AddU32(file, 0);
    AddU32(file, static_cast<uint32_t>(14 + dib.info.size()));
    file.insert(file.end(), dib.info.begin(), dib.info.end());
    file.insert(file.end(), dib.bits.begin(), dib.bits.end());
    return file;
}

}  // namespace zorvik::test
