// SPDX-License-Identifier: MIT
#pragma once
// The plug-in host's tests run twice: with the plug-ins in sandboxed helper processes (the
// default) and, when the test program is given --plugins-in-process, in the test program itself.
// Every host the tests make takes these options, so both runs check the same behaviour and the
// same pixels.
#include "reading/SpiHostOptions.h"

namespace zorvik::test {

TSpiHostOptions TestHostOptions();

}  // namespace zorvik::test
