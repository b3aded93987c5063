// SPDX-License-Identifier: MIT
#include "spihost/TrustedLibraries.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "spihost/ElfNeeded.h"

namespace zorvik::spihelper {

namespace {

#if defined(__x86_64__)
constexpr const char* kMultiarch = "x86_64-linux-gnu";
#elif defined(__aarch64__)
constexpr const char* kMultiarch = "aarch64-linux-gnu";
#else
constexpr const char* kMultiarch = nullptr;
#endif

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// True when path lies in folder or a folder below it.
bool Within(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

}  // namespace

std::vector<std::string> SystemLibraryFolders() {
    // The folders the dynamic loader searches by default, as the distribution fills them; not
    // /usr/local, which the system's packages do not fill and a group may write on Debian.
    std::vector<std::string> folders;
    if (kMultiarch != nullptr) {
        folders.push_back(std::string("/lib/") + kMultiarch);
        folders.push_back(std::string("/usr/lib/") + kMultiarch);
    }
    for (const char* folder : {"/lib64", "/usr/lib64", "/lib", "/usr/lib"}) {
        folders.emplace_back(folder);
    }
    return folders;
}

std::string TrustedLibraryPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return "";
    }
    // The folders as they really are (on a merged /usr, /lib is a link to /usr/lib).
    std::set<std::string> real;
    for (const std::string& folder : SystemLibraryFolders()) {
        const std::string r = RealPath(folder);
        if (!r.empty()) real.insert(r);
    }
    for (const std::string& folder : SystemLibraryFolders()) {
        const std::string file = RealPath(folder + "/" + name);
        // A link may lead elsewhere: the file itself must lie in one of the folders or below
        // (the system keeps some libraries in folders of their own, chosen by its alternatives).
        bool inside = false;
        for (const std::string& r : real) inside = inside || Within(file, r);
        struct stat st {};
        if (!inside || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 ||
            (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            continue;
        }
        return file;
    }
    return "";
}

std::vector<std::string> TrustedLibrariesNeeded(const std::vector<int>& pluginFiles) {
    std::set<std::string> names;
    for (const int fd : pluginFiles) {
        if (fd < 0) continue;
        for (const std::string& name : NeededLibraries(fd)) names.insert(name);
    }
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        std::string path = TrustedLibraryPath(name);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

int LoadLibraries(const std::vector<std::string>& paths) {
    int loaded = 0;
    for (const std::string& path : paths) {
        // Kept loaded (never closed); local, so that two plug-ins' libraries cannot clash.
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) ++loaded;
    }
    return loaded;
}

}  // namespace zorvik::spihelper
