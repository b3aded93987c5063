// SPDX-License-Identifier: MIT
#include "app/HomeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Paths.h"

namespace zorvik {

namespace {

// Turns the program's path and an optional explicit home into the settings folder and the default
// output folder. Both choices rest on the same portable check, so they agree on the mode;
// environment variables and the working folder serve only when that check fails or is bypassed.
// Nothing is cached: each call looks at the disk and environment again.
std::string ProgramFolder(const std::string& programPath) {
    return IncludeTrailingSlash(ExtractFilePath(programPath));
}

std::string WorkingFolder() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    // Still a usable relative prefix when the working folder cannot be determined, for instance
    // because it was deleted.
    if (ec) return "./";
    return IncludeTrailingSlash(cwd.string());
}

// $XDG_CONFIG_HOME when set to an absolute path (the base directory rules ignore relative ones),
// else $HOME/.config.
std::string ConfigBase() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return IncludeTrailingSlash(xdg);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return IncludeTrailingSlash(home) + ".config/";
    return WorkingFolder() + ".config/";
}

}  // namespace

std::string ProgramFilePath(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.string();
    if (argv0 == nullptr) return {};
    auto abs = std::filesystem::absolute(argv0, ec);
    // Normalising is purely textual: run from /opt, "./bin/../zorvik" becomes "/opt/zorvik", with
    // symbolic links left unresolved.
    return ec ? std::string(argv0) : abs.lexically_normal().string();
}

bool IsPortableInstall(const std::string& programPath) {
    std::string folder = ProgramFolder(programPath);
    // An empty folder would make the names below relative, testing the working folder instead.
    if (folder.empty()) return false;
    return FileExists(folder + "zorvik.cfg") || FileExists(folder + "susieplg.cnf");
}

std::string HomeFolder(const std::string& programPath, const std::string& explicitHome) {
    if (!explicitHome.empty()) return IncludeTrailingSlash(explicitHome);
    if (IsPortableInstall(programPath)) return ProgramFolder(programPath);
    std::string home = ConfigBase() + "zorvik/";
    std::error_code ec;
    // The error_code overload keeps a failure from throwing; an existing folder is no error.
    std::filesystem::create_directories(home, ec);
    return home;
}

std::string DefaultOutputFolder(const std::string& programPath, const std::string& explicitHome) {
    if (explicitHome.empty() && IsPortableInstall(programPath)) return ProgramFolder(programPath);
    return WorkingFolder();
}

}  // namespace zorvik
