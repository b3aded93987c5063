// SPDX-License-Identifier: MIT
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zorvik::test {

// Creates a uniquely named folder under the system's temporary path and deletes the tree on
// destruction, while the free functions write and read whole files and throw when they fail. The
// text versions convert and delegate to the byte versions, so no line ending is translated.
TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "zorvik-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why templ is a writable string and is copied
    // to path_ only afterwards.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may make folders read-only; give the rights back so everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Runs before the iterator advances, because advancing is what opens this folder to list
        // its contents.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since writing to an unopened stream sets its failure state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFileText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFileText(const std::string& path) {
    auto b = ReadFileBytes(path);
    return {b.begin(), b.end()};
}

}  // namespace zorvik::test
