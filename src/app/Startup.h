// SPDX-License-Identifier: MIT
#pragma once
// What one run of a program decides at start-up, in one place for both front ends: the home
// folder and the default output folder, the settings file in the home folder (read once per run),
// the reading world (built-in readers or Susie plug-ins, with the mask list and the start-up
// status text) and the picture loader bound to that world.
#include <cstdint>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "app/SusieStartup.h"
#include "platform/Sampling.h"
#include "platform/StringList.h"
#include "reading/Spiload.h"
#include "sheets/PictureLoader.h"
#include "sheets/SheetOptions.h"

namespace zorvik {

class TStartup {
public:
    // homeFolder ends with '/'; outputFolder is the default output folder.
    TStartup(std::string homeFolder, std::string outputFolder);
    // The folders a program file selects (portable or installed; see HomeFolder); a non-empty
    // explicitHome names the home folder instead.
    static TStartup ForProgram(const std::string& programPath, const std::string& explicitHome);

    TStartup(const TStartup&) = delete;
    TStartup& operator=(const TStartup&) = delete;
    TStartup(TStartup&&) = delete;
    TStartup& operator=(TStartup&&) = delete;

    const std::string& Home() const { return home_; }
    // The last status text of the start-up (empty when none).
    const std::string& StatusText() const { return status_; }
    const std::string& OutputFolder() const { return outputFolder_; }

    // The settings file of the home folder (see Settings.h): reading never fails but returns why
    // a file that is there was not read (empty when it was, or there is none); writing returns
    // false when nothing was written. The file is read once, at the first use (here or in
    // OpenReadingWorld); later reads apply the same lines, until WriteSettings writes new ones.
    std::string ReadSettings(TSheetOptions& options, TSavedWindowState& window);
    // From now on this run reads no settings file: every read gives the designed defaults (a
    // script's --no-config). Call before the first read.
    void IgnoreSettingsFile() { settingsLines_ = StringList{}; }
    bool WriteSettings(const TSheetOptions& options, const TSavedWindowState& window);

    // Decides the reading world (InitSusie) the first time it is called; later calls do nothing.
    // The status text goes to frontEnd.SetStatus and is kept as StatusText(); the "No valid Susie
    // plugin" warning goes to frontEnd.Warning. Until it runs, the world is the built-in one.
    void OpenReadingWorld(const TSusieFrontEnd& frontEnd = {});

    // Where the plug-ins run: nullopt lets the settings file's plugins-in-process line decide
    // (default: sandboxed helper processes). Set before OpenReadingWorld.
    std::optional<bool> FPluginsInProcess;

    // The reading world.
    TSpiload FSpi;
    bool FSusieReady = false;
    StringList FMasks = NativeMasks();  // item 0: masks of readable files, item 1: description
    std::string FPluginFolder;          // the first line of susieplg.cnf, as written

    // The most memory one picture's read may need (TSampling::maxBytes of every read through
    // Loader; 0: no limit). The plug-in helpers' address space follows it. Set before
    // OpenReadingWorld.
    void SetMaxPictureBytes(int64_t bytes) { maxPictureBytes_ = bytes; }
    int64_t MaxPictureBytes() const { return maxPictureBytes_; }

    // The host to pass to ReadPicture: null in the built-in world.
    TSpiload* Susie() { return FSusieReady ? &FSpi : nullptr; }

    // ReadPicture in this world: each result is the picture or why it could not be read. Safe
    // from the reading-ahead threads.
    PictureLoader Loader();

private:
    std::string home_;
    std::string outputFolder_;
    std::string status_;
    bool worldOpened_ = false;
    int64_t maxPictureBytes_ = kDefaultMaxPictureBytes;
    std::optional<StringList> settingsLines_;  // the settings file as read; nullopt: not yet
    std::string settingsProblem_;              // why a file that is there was not read
};

}  // namespace zorvik
