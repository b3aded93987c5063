// SPDX-License-Identifier: MIT
// The entry point of one libFuzzer program; ZORVIK_FUZZ_FUNCTION names its target function.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return zorvik::fuzz::ZORVIK_FUZZ_FUNCTION(data, size);
}
