// SPDX-License-Identifier: MIT
#include "platform/InstallPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace zorvik {

namespace {

namespace fs = std::filesystem;

// Works out from a program's absolute path where its helper and plug-in folder lie, testing
// candidate places on disk. InstallPrefix and BuildTreeRoot climb the path to a root, and the two
// public lookups try places below those roots, falling back on the installed path when nothing is
// found. An empty result of RunningProgramFile is not an absolute path, so handing it on gives an
// empty result again. Nothing is cached: each call looks at the disk afresh.
constexpr const char* kHelperName = "zorvik-spi-host";

// The S_ISREG test is needed because on a folder X_OK means permission to search it, which would
// let a folder pass.
bool IsExecutableFile(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The error_code overload makes a missing or unreachable path count as no folder instead of
// throwing.
bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// PREFIX of PREFIX/bin/PROGRAM (any folder name: the program's folder's parent).
fs::path InstallPrefix(const fs::path& programFile) {
    return programFile.parent_path().parent_path();
}

// BUILD of BUILD/src/DIR/PROGRAM or BUILD/tests/DIR/PROGRAM when BUILD holds CMakeCache.txt.
// Both conditions keep an installed program (PREFIX/bin/...) from ever taking this way.
std::optional<fs::path> BuildTreeRoot(const fs::path& programFile) {
    const fs::path tree = programFile.parent_path().parent_path();
    const std::string name = tree.filename().string();
    if (name != "src" && name != "tests") return std::nullopt;
    const fs::path root = tree.parent_path();
    std::error_code ec;
    if (!fs::is_regular_file(root / "CMakeCache.txt", ec)) return std::nullopt;
    return root;
}

// weakly_canonical resolves links in the part that exists and tidies the rest as text, so the
// fallback path of a folder that does not exist can be normalised too.
fs::path Normal(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

}  // namespace

std::string RunningProgramFile() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string SpiHelperProgramFor(const std::string& programFile) {
    const fs::path program(programFile);
    // A relative name would be taken from the working folder: better no helper at all.
    if (!program.is_absolute()) return {};
    const fs::path installed = InstallPrefix(program) / ZORVIK_HELPER_SUBDIR / kHelperName;
    // The order decides: for /opt/z/bin/app the helper in /opt/z/bin wins over the one in the
    // installed subfolder of /opt/z.
    for (const fs::path& candidate : {program.parent_path() / kHelperName, installed}) {
        if (IsExecutableFile(candidate)) return candidate.lexically_normal().string();
    }
    if (const auto root = BuildTreeRoot(program)) {
        // For /b/src/gui/app the root is /b, giving /b/src/spihost and the helper's name.
        const fs::path built = *root / "src" / "spihost" / kHelperName;
        if (IsExecutableFile(built)) return built.lexically_normal().string();
    }
    return installed.lexically_normal().string();
}

std::string ShippedPluginFolderFor(const std::string& programFile) {
    const fs::path program(programFile);
    if (!program.is_absolute()) return {};
    const fs::path installed = InstallPrefix(program) / ZORVIK_PLUGIN_SUBDIR;
    // The installed layout is tried first; the build tree counts only when that folder is absent.
    if (IsFolder(installed)) return Normal(installed).string();
    if (const auto root = BuildTreeRoot(program)) {
        const fs::path built = *root / "src" / "plugins";
        if (IsFolder(built)) return Normal(built).string();
    }
    return Normal(installed).string();
}

}  // namespace zorvik
