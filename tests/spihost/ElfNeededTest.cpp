// SPDX-License-Identifier: MIT
// The libraries a plug-in file needs, read from its bytes: an object made in the test (its
// names, and the same object cut short or pointing out of its bounds), a built plug-in, and the
// trusted system libraries found for those names.
#include "spihost/ElfNeeded.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "spihost/TrustedLibraries.h"

namespace zorvik::spihelper {
namespace {

// A shared object of this machine with a loadable segment over the whole file, a dynamic section
// and a string table holding the names.
struct TestObject {
    std::vector<uint8_t> bytes;
    // File offsets of the parts, kept so that a test can overwrite or cut the object at a known
    // place.
    size_t dynamicAt = 0;
    size_t tableAt = 0;
    size_t headerAt = 0;
};

TestObject MakeObject(const std::vector<std::string>& names) {
    // The leading NUL makes offset 0 the empty string, so real names start at 1. The three names
    // used below land at 1, 13 and 27.
    std::string table(1, '\0');
    std::vector<uint64_t> offsets;
    for (const std::string& name : names) {
        offsets.push_back(table.size());
        table += name;
        table += '\0';
    }
    // The needed entries come first and in the order of the names, so entry i belongs to name i;
    // the spoiling cases below count on this.
    std::vector<Elf64_Dyn> dynamic;
    for (const uint64_t at : offsets) dynamic.push_back({DT_NEEDED, {at}});
    TestObject o;
    o.headerAt = sizeof(Elf64_Ehdr);
    o.dynamicAt = o.headerAt + 2 * sizeof(Elf64_Phdr);
    // Three entries are added to the names: string table, its size and the terminator. The size is
    // worked out before they are pushed because DT_STRTAB must hold tableAt. With three names that
    // is 6 * 16 = 96 bytes, which puts the table at 176 + 96 = 272.
    const size_t dynamicBytes = (dynamic.size() + 3) * sizeof(Elf64_Dyn);
    o.tableAt = o.dynamicAt + dynamicBytes;
    dynamic.push_back({DT_STRTAB, {o.tableAt}});
    dynamic.push_back({DT_STRSZ, {table.size()}});
    dynamic.push_back({DT_NULL, {0}});
    o.bytes.resize(o.tableAt + table.size());

    Elf64_Ehdr e{};
    std::memcpy(e.e_ident, ELFMAG, SELFMAG);
    e.e_ident[EI_CLASS] = ELFCLASS64;
    e.e_ident[EI_DATA] = ELFDATA2LSB;
    e.e_ident[EI_VERSION] = EV_CURRENT;
    e.e_type = ET_DYN;
#if defined(__x86_64__)
    e.e_machine = EM_X86_64;
#elif defined(__aarch64__)
    e.e_machine = EM_AARCH64;
#endif
    e.e_phoff = o.headerAt;
    e.e_phentsize = sizeof(Elf64_Phdr);
    e.e_phnum = 2;
    // Offset and address both stay 0, so an address in the object equals its file offset. That is
    // why DT_STRTAB can hold tableAt as it is.
    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_filesz = load.p_memsz = o.bytes.size();
    Elf64_Phdr dyn{};
    dyn.p_type = PT_DYNAMIC;
    dyn.p_offset = dyn.p_vaddr = o.dynamicAt;
    dyn.p_filesz = dyn.p_memsz = dynamicBytes;
    std::memcpy(o.bytes.data(), &e, sizeof(e));
    std::memcpy(o.bytes.data() + o.headerAt, &load, sizeof(load));
    std::memcpy(o.bytes.data() + o.headerAt + sizeof(load), &dyn, sizeof(dyn));
    std::memcpy(o.bytes.data() + o.dynamicAt, dynamic.data(), dynamicBytes);
    std::memcpy(o.bytes.data() + o.tableAt, table.data(), table.size());
    return o;
}

using Names = std::vector<std::string>;

// The name with a slash, sub/libbar.so, is left out of the result even for the unspoilt object.
TEST(ElfNeeded, ReadsTheNamesOfAnObjectAndNothingOutOfItsBounds) {
    const TestObject good = MakeObject({"libfoo.so.1", "sub/libbar.so", "libbaz.so.2"});
    EXPECT_EQ(NeededLibraries(good.bytes), (Names{"libfoo.so.1", "libbaz.so.2"}));

    struct Case {
        const char* label;
        std::function<void(TestObject&)> spoil;
        Names expected;
    };
    // Writes as many bytes as the value's type has, so the callers spell out uint16_t or uint64_t
    // to match the field they overwrite.
    const auto at = [](TestObject& o, size_t offset, auto value) {
        std::memcpy(o.bytes.data() + offset, &value, sizeof(value));
    };
    // Damage to the headers or tables gives no names, while damage to one name loses only that
    // name. Cutting at headerAt + 60 leaves the first program header (56 bytes) whole and breaks
    // the second; dynamicAt + 20 leaves one whole entry of 16 bytes. Entry 3 is DT_STRTAB, after
    // the three names, and + 8 reaches an entry's value. The last case removes only the final NUL
    // of libbaz.so.2.
    const Case cases[] = {
        {"not ELF", [](TestObject& o) { o.bytes[1] = 'X'; }, {}},
        {"32-bit", [](TestObject& o) { o.bytes[EI_CLASS] = ELFCLASS32; }, {}},
        {"another machine",
         [&](TestObject& o) { at(o, offsetof(Elf64_Ehdr, e_machine), uint16_t{EM_RISCV}); },
         {}},
        {"an executable",
         [&](TestObject& o) { at(o, offsetof(Elf64_Ehdr, e_type), uint16_t{ET_EXEC}); },
         {}},
        {"program headers beyond the end",
         [&](TestObject& o) { at(o, offsetof(Elf64_Ehdr, e_phoff), uint64_t{1} << 40); },
         {}},
        {"cut in the program headers", [](TestObject& o) { o.bytes.resize(o.headerAt + 60); }, {}},
        {"cut in the dynamic section", [](TestObject& o) { o.bytes.resize(o.dynamicAt + 20); }, {}},
        {"string table outside the segments",
         [&](TestObject& o) { at(o, o.dynamicAt + 3 * sizeof(Elf64_Dyn) + 8, uint64_t{1} << 40); },
         {}},
        {"a name beyond the string table",
         [&](TestObject& o) { at(o, o.dynamicAt + 8, uint64_t{1} << 32); },
         {"libbaz.so.2"}},
        {"the last name cut short",
         [](TestObject& o) { o.bytes.resize(o.bytes.size() - 1); },
         {"libfoo.so.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case spoils its own copy, so the damage does not add up from case to case.
        TestObject spoilt = good;
        c.spoil(spoilt);
        EXPECT_EQ(NeededLibraries(spoilt.bytes), c.expected);
    }
}

TEST(ElfNeeded, ABuiltPluginNeedsTrustedSystemLibraries) {
    const std::string plugin = std::string(ZORVIK_TEST_SPI_DIR) + "/misbehaving.spi";
    const int fd = open(plugin.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Names needed = NeededLibraries(fd);
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());
    // The descriptor is passed on and read again here, so it is closed only afterwards. The equal
    // counts below expect one trusted path for each needed name.
    const std::vector<std::string> trusted = TrustedLibrariesNeeded({fd});
    close(fd);
    EXPECT_EQ(trusted.size(), needed.size());
    const std::string libc = TrustedLibraryPath("libc.so.6");
    EXPECT_NE(std::find(trusted.begin(), trusted.end(), libc), trusted.end());
}

TEST(TrustedLibraries, OnlyPlainNamesInTheSystemFolders) {
    const std::string libc = TrustedLibraryPath("libc.so.6");
    ASSERT_FALSE(libc.empty());
    bool inFolder = false;
    for (const std::string& folder : SystemLibraryFolders()) {
        // A system folder may be a symbolic link, so its resolved path is compared with the
        // library's. The added "/" keeps a folder such as /usr/lib from matching /usr/lib64, and a
        // folder that does not exist is passed over.
        char real[PATH_MAX];
        if (realpath(folder.c_str(), real) != nullptr &&
            libc.rfind(std::string(real) + "/", 0) == 0) {
            inFolder = true;
        }
    }
    EXPECT_TRUE(inFolder) << libc;
    // A name with a slash gives an empty path even where such a file exists; the last name is
    // plain but belongs to no installed library.
    for (const char* name : {"", ".", "..", "../../etc/passwd", "x86_64-linux-gnu/libc.so.6",
                             "/usr/lib/x86_64-linux-gnu/libc.so.6", "libzorvik-none.so.9"}) {
        EXPECT_EQ(TrustedLibraryPath(name), "") << name;
    }
}

}  // namespace
}  // namespace zorvik::spihelper
