// SPDX-License-Identifier: MIT
#include "spihost/ElfNeeded.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace zorvik::spihelper {

namespace {

// Reads count bytes at offset; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, void* dest, size_t count)>;

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
// On other processors the machine test in Needed passes only objects marked EM_NONE, so libraries
// built for a real processor give an empty list.
constexpr uint16_t kMachine = EM_NONE;
#endif

// Bounds far above any real object's, below anything that would cost to read.
constexpr uint16_t kMaxProgramHeaders = 512;
constexpr uint64_t kMaxDynamicEntries = 4096;
constexpr uint64_t kMaxNameBytes = 255;
constexpr size_t kMaxNeeded = 256;

// The file offset of a virtual address, through the loadable segment that holds it.
bool FileOffset(const std::vector<Elf64_Phdr>& headers, uint64_t address, uint64_t& offset) {
    for (const Elf64_Phdr& h : headers) {
        if (h.p_type != PT_LOAD || address < h.p_vaddr) continue;
        const uint64_t within = address - h.p_vaddr;
        // Only the part of a segment stored in the file counts. With p_vaddr 0x2000, p_offset
        // 0x1000 and p_filesz 0x500, address 0x2100 maps to 0x1100, while 0x2600 is not found
        // here.
        if (within >= h.p_filesz) continue;
        if (h.p_offset > UINT64_MAX - within) return false;
        offset = h.p_offset + within;
        return true;
    }
    return false;
}

// Goes from the ELF header to the program headers, the dynamic entries and then the string table.
// A failure on the way to the table gives an empty list, the same result as an object that needs
// nothing; a bad name later on drops only that name.
std::vector<std::string> Needed(uint64_t fileSize, const ReadAt& read) {
    Elf64_Ehdr e{};
    // The structures are read straight into memory with no byte swapping or resizing, so class,
    // byte order and header entry size must match before anything else is used.
    if (!read(0, &e, sizeof(e)) || std::memcmp(e.e_ident, ELFMAG, SELFMAG) != 0 ||
        e.e_ident[EI_CLASS] != ELFCLASS64 || e.e_ident[EI_DATA] != ELFDATA2LSB ||
        e.e_type != ET_DYN || e.e_machine != kMachine || e.e_phentsize != sizeof(Elf64_Phdr) ||
        e.e_phnum == 0 || e.e_phnum > kMaxProgramHeaders || e.e_phoff > fileSize) {
        return {};
    }
    std::vector<Elf64_Phdr> headers(e.e_phnum);
    if (!read(e.e_phoff, headers.data(), headers.size() * sizeof(Elf64_Phdr))) return {};

    const Elf64_Phdr* dynamic = nullptr;
    for (const Elf64_Phdr& h : headers) {
        if (h.p_type == PT_DYNAMIC) dynamic = &h;
    }
    // The count is checked before the vector is sized from it, so a huge p_filesz cannot cause a
    // huge allocation.
    if (dynamic == nullptr || dynamic->p_filesz / sizeof(Elf64_Dyn) > kMaxDynamicEntries) {
        return {};
    }
    std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
    if (!read(dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn))) return {};

    // Name offsets are kept until the loop ends, since DT_STRTAB and DT_STRSZ may come after the
    // DT_NEEDED entries.
    std::vector<uint64_t> needed;
    uint64_t strtab = 0;
    uint64_t strsz = 0;
    for (const Elf64_Dyn& d : entries) {
        if (d.d_tag == DT_NULL) break;
        if (d.d_tag == DT_NEEDED && needed.size() < kMaxNeeded) needed.push_back(d.d_un.d_val);
        if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
        if (d.d_tag == DT_STRSZ) strsz = d.d_un.d_val;
    }
    uint64_t table = 0;
    // DT_STRTAB holds a virtual address, whereas the name offsets count from the table's start, so
    // the table must first be located in the file.
    if (needed.empty() || strsz == 0 || !FileOffset(headers, strtab, table)) return {};

    std::vector<std::string> names;
    for (const uint64_t at : needed) {
        if (at >= strsz || table > UINT64_MAX - at) continue;
        char name[kMaxNameBytes + 1] = {};
        // The extra byte leaves room for the terminating zero. With strsz 100 and a name at 90,
        // room is 10, just enough for "libm.so.6" and its zero.
        const uint64_t room = std::min<uint64_t>(kMaxNameBytes + 1, strsz - at);
        const uint64_t inFile = table + at < fileSize ? fileSize - (table + at) : 0;
        const size_t count = static_cast<size_t>(std::min(room, inFile));
        if (count == 0 || !read(table + at, name, count)) continue;
        const size_t length = strnlen(name, count);
        // A name must end inside the table and be a plain file name.
        if (length == 0 || length == count) continue;
        const std::string text(name, length);
        if (text.find('/') == std::string::npos) names.push_back(text);
    }
    return names;
}

}  // namespace

// The descriptor stays open, and pread leaves its file position unchanged.
std::vector<std::string> NeededLibraries(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const auto size = static_cast<uint64_t>(st.st_size);
    return Needed(size, [&](uint64_t offset, void* dest, size_t count) {
        // Comparing count with size - offset avoids the wraparound that offset + count could have.
        if (offset > size || count > size - offset) return false;
        size_t done = 0;
        while (done < count) {
            const ssize_t n = pread(fd, static_cast<char*>(dest) + done, count - done,
                                    static_cast<off_t>(offset + done));
            // pread may return fewer bytes than asked, hence the loop; 0 means the file ended
            // early, for example when it shrank after fstat.
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    });
}

std::vector<std::string> NeededLibraries(std::span<const uint8_t> bytes) {
    return Needed(bytes.size(), [&](uint64_t offset, void* dest, size_t count) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(dest, bytes.data() + offset, count);
        return true;
    });
}

}  // namespace zorvik::spihelper
