// SPDX-License-Identifier: MIT
// The main of the plug-in host's tests: takes --plugins-in-process off the command line (see
// SpiTestMode.h) and runs the tests.
#include <cstring>

#include <gtest/gtest.h>

#include "SpiTestMode.h"

namespace zorvik::test {

namespace {
bool gInProcess = false;
}

TSpiHostOptions TestHostOptions() {
    TSpiHostOptions options;
    options.inProcess = gInProcess;
    return options;
}

}  // namespace zorvik::test

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugins-in-process") == 0) {
            zorvik::test::gInProcess = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = nullptr;
    testing::InitGoogleTest(&kept, argv);
    return RUN_ALL_TESTS();
}
