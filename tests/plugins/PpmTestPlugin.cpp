// SPDX-License-Identifier: MIT
// A Susie plug-in for the host's tests: reads binary PPM (P6) and PGM (P5) files with a maxval
// of 255. Copies are built with different definitions:
//   SPI_TEST_MASK, SPI_TEST_NAME  the file mask and format name it reports
//   SPI_TEST_INVERT               delivers inverted pixels (tells two readers apart)
//   SPI_TEST_NO_GETPICTURE        does not export GetPicture
//   SPI_TEST_NO_PICTUREINFO       does not export GetPictureInfo
//   SPI_TEST_NO_MASKS             GetPluginInfo answers 0 for every number from 2 on
//   SPI_TEST_NO_PLUGININFO        does not export GetPluginInfo
//   SPI_TEST_ONLY_AT_128          GetPictureInfo and GetPicture refuse offset 0
// A comment line "#fault:NAME" in the file makes the answer wrong in the way NAME says (see the
// end of GetPicture). Every call is logged; the tests read the log through GetPluginInfo, so
// that they can read it wherever the plug-in runs (in the program or in the helper process):
//   1000  the log              1001  clears the log
//   2000 + k  bytes 63k .. 63k+62 of the last header IsSupported saw, in hex
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zorvik/spi.h"

namespace {

std::string gLog;
unsigned char gLastHeader[SPI_HEADER_BYTES];

void Log(const std::string& entry) { gLog += entry + ";"; }

struct Ppm {
    int width = 0;
    int height = 0;
    int channels = 0;  // 3 for P6, 1 for P5
    std::string fault;
    std::vector<uint8_t> pixels;  // top-down rows, RGB or gray, no padding
};

void SkipSpaceAndComments(const std::string& data, size_t& pos, std::string& fault) {
    while (pos < data.size()) {
        if (data[pos] == '#') {
            const size_t end = data.find('\n', pos);
            const std::string comment = data.substr(pos, end - pos);
            if (comment.rfind("#fault:", 0) == 0) fault = comment.substr(7);
            pos = end == std::string::npos ? data.size() : end + 1;
        } else if (data[pos] == ' ' || data[pos] == '\n' || data[pos] == '\r' ||
                   data[pos] == '\t') {
            ++pos;
        } else {
            break;
        }
    }
}

bool ReadNumber(const std::string& data, size_t& pos, std::string& fault, int& value) {
    SkipSpaceAndComments(data, pos, fault);
    value = 0;
    const size_t start = pos;
    while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && value < 100000) {
        value = value * 10 + (data[pos] - '0');
        ++pos;
    }
    return pos > start;
}

bool ReadPpm(const char* fileName, Ppm& ppm) {
    std::ifstream in(fileName, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 2 || data[0] != 'P' || (data[1] != '6' && data[1] != '5')) return false;
    ppm.channels = data[1] == '6' ? 3 : 1;
    size_t pos = 2;
    int maxval = 0;
    if (!ReadNumber(data, pos, ppm.fault, ppm.width) ||
        !ReadNumber(data, pos, ppm.fault, ppm.height) ||
        !ReadNumber(data, pos, ppm.fault, maxval) || maxval != 255 || ppm.width <= 0 ||
        ppm.height <= 0) {
        return false;
    }
    ++pos;  // the one blank after maxval
    const size_t bytes = size_t(ppm.width) * size_t(ppm.height) * size_t(ppm.channels);
    if (data.size() < pos || data.size() - pos < bytes) return false;
    ppm.pixels.assign(data.begin() + static_cast<long>(pos),
                      data.begin() + static_cast<long>(pos + bytes));
    return true;
}

[[maybe_unused]] void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
[[maybe_unused]] void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A new block of size bytes holding the start of block (of had bytes, freed): realloc may keep a
// block's room when it shrinks it a little.
// A copy of block in a block of size bytes with no room behind them: malloc may hand out a
// reused, larger chunk whose spare bytes would be usable (and could hold what the header claims),
// so such chunks are held aside until one of the size asked for comes.
[[maybe_unused]] uint8_t* Shrunk(uint8_t* block, size_t had, size_t size) {
    std::vector<void*> aside;
    auto* smaller = static_cast<uint8_t*>(std::calloc(1, size));
    while (malloc_usable_size(smaller) > std::max<size_t>(size, 24) && aside.size() < 1000) {
        aside.push_back(smaller);
        smaller = static_cast<uint8_t*>(std::calloc(1, size));
    }
    for (void* p : aside) std::free(p);
    std::memcpy(smaller, block, std::min(had, size));
    std::free(block);
    return smaller;
}

[[maybe_unused]] int32_t AnswerCopy(const char* text, char* buf, int32_t buflen) {
    if (buflen <= 0) return 0;
    const size_t n = std::min(std::strlen(text), size_t(buflen - 1));
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return static_cast<int32_t>(n);
}

}  // namespace

extern "C" {

#ifndef SPI_TEST_NO_PLUGININFO
SPI_EXPORT int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen) {
    if (infono == 1000) return AnswerCopy(gLog.c_str(), buf, buflen);
    if (infono == 1001) {
        gLog.clear();
        return 0;
    }
    if (infono >= 2000 && infono < 2000 + (SPI_HEADER_BYTES + 62) / 63) {
        std::string hex;
        const int start = (infono - 2000) * 63;
        for (int i = start; i < std::min(start + 63, SPI_HEADER_BYTES); ++i) {
            hex += "0123456789abcdef"[gLastHeader[i] >> 4];
            hex += "0123456789abcdef"[gLastHeader[i] & 15];
        }
        return AnswerCopy(hex.c_str(), buf, buflen);
    }
    Log("GetPluginInfo(" + std::to_string(infono) + ")");
    switch (infono) {
        case 0:
            return AnswerCopy("00IN", buf, buflen);
        case 1:
            return AnswerCopy("PPM plug-in for tests", buf, buflen);
#ifndef SPI_TEST_NO_MASKS
        case 2:
            return AnswerCopy(SPI_TEST_MASK, buf, buflen);
        case 3:
            return AnswerCopy(SPI_TEST_NAME, buf, buflen);
#endif
        default:
            return 0;
    }
}
#endif

SPI_EXPORT int32_t IsSupported(const char* filename, void* dw) {
    (void)filename;
    Log("IsSupported");
    std::memcpy(gLastHeader, dw, SPI_HEADER_BYTES);
    const auto* head = static_cast<const unsigned char*>(dw);
    return head[0] == 'P' && (head[1] == '6' || head[1] == '5') ? 1 : 0;
}

#ifndef SPI_TEST_NO_PICTUREINFO
SPI_EXPORT int32_t GetPictureInfo(const char* buf, intptr_t len, uint32_t flag,
                                  SpiPictureInfo* info) {
    Log("GetPictureInfo(" + std::to_string(len) + ")");
#ifdef SPI_TEST_ONLY_AT_128
    if (len != 128) return SPI_UNKNOWN_FORMAT;
#endif
    Ppm ppm;
    if ((flag & SPI_INPUT_MASK) != SPI_INPUT_FILE || !ReadPpm(buf, ppm)) return SPI_UNKNOWN_FORMAT;
    if (ppm.fault == "infofail") return SPI_BROKEN_DATA;
    std::memset(info, 0, sizeof *info);
    info->width = ppm.width;
    info->height = ppm.height;
    info->colorDepth = static_cast<int16_t>(ppm.channels * 8);
    if (ppm.fault == "huge") info->width = info->height = 65536;
    if (ppm.fault == "negwidth") info->width = -ppm.width;
    if (ppm.fault == "zeroheight") info->height = 0;
    static const char kText[] = "test text";
    info->hInfo = std::malloc(sizeof kText);
    std::memcpy(info->hInfo, kText, sizeof kText);
    return SPI_OK;
}
#endif

#ifndef SPI_TEST_NO_GETPICTURE
SPI_EXPORT int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** pHBInfo,
                              void** pHBm, SpiProgress progress, intptr_t lData) {
    (void)progress;
    (void)lData;
    Log("GetPicture(" + std::to_string(len) + ")");
#ifdef SPI_TEST_ONLY_AT_128
    if (len != 128) return SPI_UNKNOWN_FORMAT;
#endif
    Ppm ppm;
    if ((flag & SPI_INPUT_MASK) != SPI_INPUT_FILE || !ReadPpm(buf, ppm)) return SPI_UNKNOWN_FORMAT;
    const std::string& fault = ppm.fault;
    if (fault == "picfail") return SPI_BROKEN_DATA;

    const int bitCount = ppm.channels * 8;
    const int colors = ppm.channels == 1 ? 256 : 0;
    const size_t stride = (size_t(ppm.width) * size_t(bitCount) + 31) / 32 * 4;
    const size_t infoSize = 40 + size_t(colors) * 4;
    auto* info = static_cast<uint8_t*>(std::calloc(1, infoSize));
    auto* bits = static_cast<uint8_t*>(std::calloc(ppm.height, stride));
    const bool topDown = fault == "topdown";

    Put32(info, 40);
    Put32(info + 4, static_cast<uint32_t>(ppm.width));
    Put32(info + 8, static_cast<uint32_t>(topDown ? -ppm.height : ppm.height));
    Put16(info + 12, 1);
    Put16(info + 14, static_cast<uint16_t>(bitCount));
    for (int i = 0; i < colors; ++i) {
        uint8_t* entry = info + 40 + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
    }
#ifdef SPI_TEST_INVERT
    const uint8_t flip = 0xFF;
#else
    const uint8_t flip = 0;
#endif
    for (int y = 0; y < ppm.height; ++y) {
        const uint8_t* src =
            ppm.pixels.data() + size_t(y) * size_t(ppm.width) * size_t(ppm.channels);
        uint8_t* row = bits + size_t(topDown ? y : ppm.height - 1 - y) * stride;
        for (int x = 0; x < ppm.width; ++x) {
            if (ppm.channels == 3) {
                row[3 * x + 0] = src[3 * x + 2] ^ flip;
                row[3 * x + 1] = src[3 * x + 1] ^ flip;
                row[3 * x + 2] = src[3 * x + 0] ^ flip;
            } else {
                row[x] = src[x] ^ flip;
            }
        }
    }

    // Answers that no host may trust.
    if (fault == "bisize") Put32(info, 12);
    if (fault == "wider") Put32(info + 4, static_cast<uint32_t>(ppm.width + 1));
    if (fault == "taller") Put32(info + 8, static_cast<uint32_t>(ppm.height + 1));
    // Rows for 200 MB behind a block of a few rows: reading them runs off the heap.
    if (fault == "tallerbyfar") Put32(info + 8, uint32_t{1} << 24);
    if (fault == "huge") {
        Put32(info + 4, 65536);
        Put32(info + 8, 65536);
    }
    if (fault == "planes") Put16(info + 12, 2);
    if (fault == "bitcount") Put16(info + 14, 7);
    if (fault == "rle") Put32(info + 16, 1);
    if (fault == "bitfields24") Put32(info + 16, 3);
    if (fault == "colors") Put32(info + 32, 100000);
    if (fault == "colors257") Put32(info + 32, 257);
    // Blocks smaller than the header says: a host that trusts the header reads past their end.
    if (fault == "shortheader") info = Shrunk(info, infoSize, 16);
    if (fault == "shorttable") {
        Put16(info + 14, 8);  // 256 colours, room for 16
        info = Shrunk(info, infoSize, 40 + 16 * 4);
    }
    if (fault == "shortmasks") {
        Put16(info + 14, 32);
        Put32(info + 16, 3);  // BI_BITFIELDS, but no room for the masks after the header
        info = Shrunk(info, infoSize, 40);
    }
    // Two rows short: one row could hide in the slack of a reused heap block.
    if (fault == "shortbits")
        bits = Shrunk(bits, stride * size_t(ppm.height), stride * size_t(ppm.height - 2));
    if (fault == "nullbits") {
        std::free(bits);
        bits = nullptr;
    }
    *pHBInfo = info;
    *pHBm = bits;
    return SPI_OK;
}
#endif

}  // extern "C"
