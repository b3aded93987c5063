// SPDX-License-Identifier: MIT
#pragma once
// The libraries the plug-ins need, loaded before the helper closes itself in. A library's
// constructors run as it loads, and the loader opens its file by name, which the closed-in helper
// no longer may; so the needed libraries that are the system's own are loaded first, and each
// plug-in then finds them loaded (the loader matches them by name) when it is loaded itself,
// closed in. Only libraries of the system's library folders count: found by name there, never
// through a plug-in's RPATH or RUNPATH, its own folder or the user's LD_LIBRARY_PATH, each a
// root-owned file that no one else may write. A plug-in that needs any other library cannot
// load in the helper (its open is refused, and noted).
#include <string>
#include <vector>

namespace zorvik::spihelper {

// The system's library folders, in the order they are searched.
std::vector<std::string> SystemLibraryFolders();

// The full name of the library file name in the system's library folders; empty when there is
// none, or none that is a regular root-owned file writable by nobody else and lies, links
// followed, in one of those folders or below.
std::string TrustedLibraryPath(const std::string& name);

// The full names of the trusted libraries the plug-in files (open descriptors) need. Found before
// the helper enters its own user namespace, in which root's files no longer show root as owner.
std::vector<std::string> TrustedLibrariesNeeded(const std::vector<int>& pluginFiles);

// Loads the libraries (full names), with everything they need in turn, and keeps them loaded for
// the helper's life. Returns how many it loaded.
int LoadLibraries(const std::vector<std::string>& paths);

}  // namespace zorvik::spihelper
