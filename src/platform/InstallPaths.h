// SPDX-License-Identifier: MIT
#pragma once
// Where a program finds the files it ships with: the Susie plug-in helper and the shipped
// plug-ins. They are looked up from the running program file, never from a path fixed at build
// time, so that an install tree works wherever it is moved and a build tree runs its own.
//
//   installed   PREFIX/bin/PROGRAM      PREFIX/libexec/zorvik/zorvik-spi-host
//                                       PREFIX/lib/zorvik/plugins/
//   build tree  BUILD/src/DIR/PROGRAM   BUILD/src/spihost/zorvik-spi-host
//               BUILD/tests/DIR/PROGRAM BUILD/src/plugins/
//                                       (BUILD is a CMake build folder: it holds CMakeCache.txt)
//   portable    FOLDER/PROGRAM          FOLDER/zorvik-spi-host
#include <string>

namespace zorvik {

// The running program file (the target of /proc/self/exe); empty when it cannot be read.
std::string RunningProgramFile();

// The helper program for a program file: the first of the helper beside it, the installed
// layout's and the build tree's that is an executable file; when there is none, the installed
// layout's path (so that the failure to start it names where it was looked for). Empty for a
// program file that is not an absolute path.
std::string SpiHelperProgramFor(const std::string& programFile);

// The folder of the shipped plug-ins for a program file: the installed layout's or the build
// tree's, whichever is a folder, else the installed layout's path; absolute and normalised.
// Empty for a program file that is not an absolute path.
std::string ShippedPluginFolderFor(const std::string& programFile);

}  // namespace zorvik
