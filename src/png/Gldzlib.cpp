// SPDX-License-Identifier: MIT
#include "png/Gldzlib.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zorvik {

// Inflates PNG image data one row at a time and undoes the row filters. After ZLIBDecodeInit,
// png_read_line can be called per row: ZLIBDecode fills CurRow, asking FillProc for input whenever
// it runs out, and UnfilterRow then rebuilds the bytes from the row itself and PrevRow. The
// Inflating flag records whether the zlib state is live, so Init and Finish end it once however
// often they run. Failures detected here come back as negative numbers.
int32_t ZLIBDecodeInit(TGLDZLIBInfo& info) {
    if (!info.InBuf) {
        info.InBuf.reset(new (std::nothrow) uint8_t[TGLDZLIBInfo::kInBufSize]);
        if (!info.InBuf) return -1;
    }
    info.InBufSize = TGLDZLIBInfo::kInBufSize;
    if (info.Inflating) {
        inflateEnd(&info.ZStream);
        info.Inflating = false;
    }
    // Must follow inflateEnd, which needs the old state pointer to free its memory.
    info.ZStream = z_stream{};
    info.ZStream.next_in = info.InBuf.get();
    info.ZStream.avail_in = 0;
    info.ZStream.zalloc = Z_NULL;  // zlib's default: the C heap
    info.ZStream.zfree = Z_NULL;
    info.ZStream.opaque = Z_NULL;
    // On failure Inflating is still false, so ZLIBDecodeFinish will not end a state that was never
    // set up.
    if (inflateInit(&info.ZStream) != Z_OK) return -1;
    info.Inflating = true;
    // Decoding stops at the last row; the Adler-32 behind it is no part of the picture, and
    // zlib would otherwise check it in the same call that completes the last row.
    inflateValidate(&info.ZStream, 0);
    return 0;
}

// Fills dest with exactly count bytes or fails. If the stream ends on the last byte wanted, the
// result is Z_STREAM_END, which is positive, so callers test for a negative value and not for
// nonzero.
int32_t ZLIBDecode(TGLDZLIBInfo& info, uint8_t* dest, uint32_t count) {
    z_stream& z = info.ZStream;
    if (!info.Inflating) return -1;
    z.next_out = dest;
    z.avail_out = count;
    int32_t result = Z_OK;
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            const int32_t fill = info.FillProc(info);
            if (fill != 0) return fill;
        }
        result = inflate(&z, Z_NO_FLUSH);
        if (result < 0) return result;
        // A stream ending before the row is full cannot give the row. A preset dictionary is
        // never part of PNG data, and asking again would only repeat the same answer.
        if (result == Z_STREAM_END || result == Z_NEED_DICT) {
            if (z.avail_out > 0) return -1;
        }
    }
    return result;
}

// Restarts inflation without reallocating. Unread input is dropped, so the next ZLIBDecode begins
// by calling FillProc.
void ZLIBDecodeFlush(TGLDZLIBInfo& info) {
    if (info.Inflating) {
        inflateReset(&info.ZStream);
        inflateValidate(&info.ZStream, 0);
    }
    info.ZStream.next_in = info.InBuf.get();
    info.ZStream.avail_in = 0;
}

void ZLIBDecodeFinish(TGLDZLIBInfo& info) {
    info.InBuf.reset();
    info.InBufSize = 0;
    info.ZStream.next_in = nullptr;
    info.ZStream.avail_in = 0;
    if (info.Inflating) {
        inflateEnd(&info.ZStream);
        info.Inflating = false;
    }
}

namespace {

// Returns whichever of left, up and upper-left is nearest to a + b - c, with ties going to a, then
// b. For 10, 20 and 15 the distances are 5, 5 and 0, so the result is 15.
inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// BPP known at compile time lets the compiler keep the channels in registers.
template <int BPP>
void UnfilterFixed(int filter, uint8_t* row, const uint8_t* prev, int64_t len) {
    switch (filter) {
        case 1:
            // The first pixel has no left neighbour and stays as it is. The loop must run upwards,
            // because it adds bytes that are already rebuilt.
            for (int64_t i = BPP; i < len; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - BPP]);
            break;
        case 2:
            for (int64_t i = 0; i < len; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            break;
        case 3: {
            // Keeps the first-pixel loop inside a row shorter than one pixel.
            const int64_t head = len < BPP ? len : BPP;
            for (int64_t i = 0; i < head; ++i)
                row[i] = static_cast<uint8_t>(row[i] + (prev[i] >> 1));
            // The sum is an int and keeps its carry: 200 and 100 average to 150, where a byte
            // would wrap and give 22.
            for (int64_t i = BPP; i < len; ++i)
                row[i] = static_cast<uint8_t>(row[i] + ((row[i - BPP] + prev[i]) >> 1));
            break;
        }
        case 4: {
            const int64_t head = len < BPP ? len : BPP;
            // With left and upper-left both 0, the Paeth choice always equals the byte above.
            for (int64_t i = 0; i < head; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            for (int64_t i = BPP; i < len; ++i)
                row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - BPP], prev[i], prev[i - BPP]));
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool UnfilterRow(int filter, uint8_t* row, const uint8_t* prev, int64_t len, int bpp) {
    if (filter > 4) return false;
    if (filter == 0) return true;
    switch (bpp) {
        case 1:
            UnfilterFixed<1>(filter, row, prev, len);
            break;
        case 2:
            UnfilterFixed<2>(filter, row, prev, len);
            break;
        case 3:
            UnfilterFixed<3>(filter, row, prev, len);
            break;
        case 4:
            UnfilterFixed<4>(filter, row, prev, len);
            break;
        case 6:
            UnfilterFixed<6>(filter, row, prev, len);
            break;
        // Takes the 8-byte pixels of 16-bit RGB with alpha.
        default:
            UnfilterFixed<8>(filter, row, prev, len);
            break;
    }
    return true;
}

int32_t png_read_line(TGLDPNGInfo& info) {
    // RowLen includes the leading filter byte, which is why the pixel data starts at offset 1 in
    // both rows and is RowLen - 1 long.
    const int32_t result = ZLIBDecode(info.ZInfo, info.CurRow, static_cast<uint32_t>(info.RowLen));
    if (result < 0) return result;
    // Filters work on whole bytes, so pixels below 8 bits use a distance of 1, while 48 bits give
    // 6.
    const int bpp = (info.PixelBits + 7) / 8;
    if (!UnfilterRow(info.CurRow[0], info.CurRow + 1, info.PrevRow + 1, info.RowLen - 1,
                     bpp > 0 ? bpp : 1))
        return -1;
    return 0;
}

}  // namespace zorvik
