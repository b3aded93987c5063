// SPDX-License-Identifier: MIT
#pragma once
// Landlock, where the kernel has it: takes every file-system access by path from the calling
// thread and the threads and processes it starts later, and, where the kernel knows them, TCP
// binds and connects, connections to abstract Unix sockets and signals to processes outside.
// A layer under the system-call filter: the filter already refuses opening files and sockets.

namespace zorvik::spihelper {

// The version of the kernel's landlock interface; 0 when the kernel has none or it is off.
int LandlockVersion();

// Restricts the calling thread as above; needs no_new_privs. False when landlock is not there.
bool RestrictWithLandlock();

}  // namespace zorvik::spihelper
