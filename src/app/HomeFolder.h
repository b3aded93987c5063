// SPDX-License-Identifier: MIT
#pragma once
// Where the settings file and the plug-in settings file live, and where sheets go by default.
//
// Portable mode: the program's folder holds zorvik.cfg or susieplg.cnf; that folder is the home
// folder and the default output folder. Installed mode: $XDG_CONFIG_HOME/zorvik/ (default
// ~/.config/zorvik/), and the default output folder is the working folder at start-up.
#include <string>

namespace zorvik {

// The full path of the running program file (from /proc/self/exe); argv0 made absolute when
// that cannot be read.
std::string ProgramFilePath(const char* argv0);

// True when the folder of programPath holds zorvik.cfg or susieplg.cnf.
bool IsPortableInstall(const std::string& programPath);

// The home folder, always ending with '/'. A non-empty explicitHome wins over both modes and is
// taken as given (not created). In installed mode the folder is created when missing; a failure
// to create it is not an error here (reading the settings then finds nothing and writing them
// fails quietly, as for any unwritable settings file).
std::string HomeFolder(const std::string& programPath, const std::string& explicitHome = "");

// The default output folder, ending with '/': the program's folder in portable mode, else the
// working folder at the time of the call (also when an explicit home folder is given: naming
// where the settings live does not move the sheets).
std::string DefaultOutputFolder(const std::string& programPath,
                                const std::string& explicitHome = "");

}  // namespace zorvik
