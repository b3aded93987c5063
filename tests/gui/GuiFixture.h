// SPDX-License-Identifier: MIT
#pragma once
// The seven windows as main creates them (TWindows), over a temporary home folder, with the modal
// questions answered by the test.
#include <QImage>
#include <memory>
#include <string>

#include "FakeQuestions.h"
#include "gui/Windows.h"
#include "support/TempDir.h"

namespace zorvik::test {

// Holds the test's answers and the start-up, so that they exist before the windows that use
// them and outlive them.
struct GuiWindowsBase {
    GuiWindowsBase(const std::string& home, const std::string& output,
                   const std::string& installedPlugins)
        : startup(home, output) {
        startup.SetInstalledPluginFolder(installedPlugins);
    }
    FakeQuestions questions;
    TStartup startup;
};

class GuiWindows : public GuiWindowsBase, public TWindows {
public:
    // home: ends with '/'; output: the default output folder. Without a susieplg.cnf in home the
    // installed plug-ins are those of installedPlugins: by default none, so that the built-in
    // readers are all there is, as designed.
    GuiWindows(const std::string& home, const std::string& output,
               const std::string& installedPlugins = "/nonexistent/zorvik-plugins")
        : GuiWindowsBase(home, output, installedPlugins), TWindows(questions, startup) {}
};

// A solid-colour PNG picture of w x h.
inline void WritePicture(const std::string& path, int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    image.save(QString::fromStdString(path), "PNG");
}

}  // namespace zorvik::test
