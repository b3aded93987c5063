// SPDX-License-Identifier: MIT
#include "sheets/OutputFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zorvik {

namespace {

// Why no file can be made in the existing entry name, empty when one can.
std::string WritableFolderProblem(const std::string& name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (::access(name.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

// The folder above name ("." for a bare name, "/" above a name in the root).
std::string ParentFolder(std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// stat of name; for a name that leads nowhere, the error mkdir meets there: EEXIST when a
// symbolic link that leads nowhere holds the name, else ENOENT.
int StatError(const std::string& name, struct stat& st) {
    if (::stat(name.c_str(), &st) == 0) return 0;
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(name.c_str(), &link) == 0) return EEXIST;
    return error;
}

}  // namespace

std::string OutputFolderProblem(const std::string& folder, bool& missing) {
    missing = false;
    struct stat st {};
    int error = StatError(folder, st);
    if (error == 0) return WritableFolderProblem(folder, st);
    if (error != ENOENT) return std::strerror(error);
    // Missing: the nearest folder that exists must take the new ones.
    for (std::string parent = ParentFolder(folder);; parent = ParentFolder(parent)) {
        error = StatError(parent, st);
        if (error == 0) {
            const std::string problem = WritableFolderProblem(parent, st);
            if (!problem.empty()) return problem;
            missing = true;
            return "";
        }
        if (error != ENOENT) return std::strerror(error);
        if (parent == "/" || parent == ".") return std::strerror(ENOENT);
    }
}

std::string CreateOutputFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    bool missing = false;
    return OutputFolderProblem(folder, missing);  // a dangling link or a file raced in
}

}  // namespace zorvik
