// SPDX-License-Identifier: MIT
// A Susie plug-in for the tests of the sandboxed helper. It takes files whose first bytes are
// "ZBAD " followed by a word that says what it does; "ZBAD ok" is a 2 x 2 picture whose pixels
// are the fourth byte after the word. The word is read from the header IsSupported sees, and
// GetPicture reads the file again by its name, as plug-ins do.
//   probe-loop  IsSupported never returns     segfault   GetPicture writes through null
//   abort       GetPicture aborts              throw      GetPicture throws
//   loop        GetPicture never returns       allocate   GetPicture allocates until refused
//   garbage     GetPicture hands back pointers that malloc never made
//   open-file   GetPicture opens /etc/passwd   socket     GetPicture opens a network socket
//   slow        GetPicture takes 50 ms, then answers as "ok" does (a run that lasts)
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "zorvik/spi.h"

namespace {

std::string Word(const char* head) {
    if (std::strncmp(head, "ZBAD ", 5) != 0) return "";
    std::string word;
    for (const char* p = head + 5; *p != '\0' && *p != '\n' && word.size() < 32; ++p) word += *p;
    return word;
}

// The whole file, read by its name.
std::vector<char> ReadNamed(const char* name) {
    std::vector<char> bytes;
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return bytes;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    close(fd);
    return bytes;
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Picture(uint8_t value, void** pHBInfo, void** pHBm) {
    auto* info = static_cast<uint8_t*>(std::calloc(1, 40));
    auto* bits = static_cast<uint8_t*>(std::calloc(2, 8));
    Put32(info, 40);
    Put32(info + 4, 2);
    Put32(info + 8, 2);
    info[12] = 1;
    info[14] = 24;
    for (int i = 0; i < 16; ++i) bits[i] = value;
    *pHBInfo = info;
    *pHBm = bits;
    return SPI_OK;
}

}  // namespace

extern "C" {

SPI_EXPORT int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen) {
    const char* text = infono == 2 ? "*.bad" : infono == 3 ? "Misbehaving" : nullptr;
    if (text == nullptr || buflen <= 0) return 0;
    std::strncpy(buf, text, static_cast<size_t>(buflen) - 1);
    buf[buflen - 1] = '\0';
    return static_cast<int32_t>(std::strlen(buf));
}

SPI_EXPORT int32_t IsSupported(const char* filename, void* dw) {
    (void)filename;
    const std::string word = Word(static_cast<const char*>(dw));
    if (word == "probe-loop") {
        volatile int spin = 0;
        for (;;) spin = spin + 1;
    }
    return word.empty() ? 0 : 1;
}

SPI_EXPORT int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** pHBInfo,
                              void** pHBm, SpiProgress progress, intptr_t lData) {
    (void)len;
    (void)flag;
    (void)progress;
    (void)lData;
    std::vector<char> bytes = ReadNamed(buf);
    bytes.push_back('\0');
    std::string word = Word(bytes.data());
    if (word == "slow") {
        const timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
        word = "ok";
    }
    if (word == "ok") {
        return bytes.size() > 9 ? Picture(static_cast<uint8_t>(bytes[8]), pHBInfo, pHBm)
                                : SPI_BROKEN_DATA;
    }
    if (word == "segfault") *static_cast<volatile int*>(nullptr) = 1;
    if (word == "abort") std::abort();
    if (word == "throw") throw std::runtime_error("misbehaving plug-in");
    if (word == "loop") {
        volatile int spin = 0;
        for (;;) spin = spin + 1;
    }
    if (word == "allocate") {
        std::vector<void*> held;
        for (;;) {
            void* block = std::malloc(size_t{16} << 20);
            if (block == nullptr) break;
            static_cast<volatile char*>(block)[0] = 1;  // used, but quick to fail
            held.push_back(block);
        }
        for (void* block : held) std::free(block);
        return SPI_NO_MEMORY;
    }
    if (word == "garbage") {
        *pHBInfo = reinterpret_cast<void*>(uintptr_t{0x1234});
        *pHBm = reinterpret_cast<void*>(uintptr_t{0x5678});
        return SPI_OK;
    }
    if (word == "open-file") {
        const int fd = open("/etc/passwd", O_RDONLY);
        if (fd < 0) return SPI_FILE_READ_ERROR;
        close(fd);
        return Picture(1, pHBInfo, pHBm);
    }
    if (word == "socket") {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return SPI_FILE_READ_ERROR;
        close(fd);
        return Picture(1, pHBInfo, pHBm);
    }
    return SPI_UNKNOWN_FORMAT;
}

}  // extern "C"
