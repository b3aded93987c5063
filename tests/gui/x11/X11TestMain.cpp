// SPDX-License-Identifier: MIT
// The window-place tests run on a real X server with a window manager (run-with-wm.sh starts
// both); this main makes the QApplication on it, whatever platform the environment names.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
