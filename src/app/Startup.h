// SPDX-License-Identifier: MIT
#pragma once
// What one run of a program decides at start-up, in one place for both front ends: the home
// folder and the default output folder, the settings file in the home folder (read once per run),
// the reading world (built-in readers or Susie plug-ins, with the mask list and the start-up
// status text) and the picture loader bound to that world.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Settings.h"
#include "app/SusieStartup.h"
#include "platform/Sampling.h"
#include "platform/StringList.h"
#include "reading/InstalledPlugins.h"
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

    // Decides the reading world the first time it is called; later calls do nothing. With a
    // susieplg.cnf in the home folder, InitSusie decides. Without one, JPEG, BMP and PNG are read
    // by the built-in readers and every other format by the installed plug-ins, which are loaded
    // only when a file first needs them; a folder of installed plug-ins that is missing or holds
    // none leaves the built-in world. The status text goes to frontEnd.SetStatus and is kept as
    // StatusText(); the "No valid Susie plugin" warning goes to frontEnd.Warning. Until it runs,
    // the world is the built-in one.
    void OpenReadingWorld(const TSusieFrontEnd& frontEnd = {});

    // The folder of installed plug-ins for a home folder without susieplg.cnf; by default the
    // one shipped with the running program (InstallPaths). Set before OpenReadingWorld.
    void SetInstalledPluginFolder(std::string folder) { installedFolder_ = std::move(folder); }
    // The installed plug-ins of the world without configuration; null in the other worlds.
    TInstalledPlugins* Installed() { return installed_.get(); }

    // Where the plug-ins run: nullopt lets the settings file's plugins-in-process line decide
    // (default: sandboxed helper processes). Set before OpenReadingWorld.
    std::optional<bool> FPluginsInProcess;

    // The reading world.
    TSpiload FSpi;
    bool FSusieReady = false;
    // Item 0: masks of readable files, item 1: description. In the world without configuration
    // it holds the built-in readers' masks until Masks() adds the installed plug-ins' ones.
    StringList FMasks = NativeMasks();
    std::string FPluginFolder;  // the first line of susieplg.cnf, as written

    // The most memory one picture's read may need (TSampling::maxBytes of every read through
    // Loader; 0: no limit). The plug-in helpers' address space follows it. Set before
    // OpenReadingWorld.
    void SetMaxPictureBytes(int64_t bytes) { maxPictureBytes_ = bytes; }
    int64_t MaxPictureBytes() const { return maxPictureBytes_; }

    // The host to pass to ReadPicture: null in the built-in world and the world without
    // configuration.
    TSpiload* Susie() { return FSusieReady ? &FSpi : nullptr; }

    // The whole mask list of the world. In the world without configuration the first call asks
    // the installed plug-ins for their masks (which loads them); FMasks holds them from then on.
    // For the front end's thread.
    const StringList& Masks();
    // Whether the world reads a file of this name by its masks. The masks known at start-up are
    // tried first: the installed plug-ins are asked for theirs only for a name that is none of
    // the built-in readers'.
    bool MatchesMasks(std::string_view fileName);

    // ReadPicture in this world: each result is the picture or why it could not be read. Safe
    // from the reading-ahead threads.
    PictureLoader Loader();

private:
    std::string home_;
    std::string outputFolder_;
    std::string status_;
    bool worldOpened_ = false;
    std::optional<std::string> installedFolder_;
    std::unique_ptr<TInstalledPlugins> installed_;
    bool masksComplete_ = true;
    int64_t maxPictureBytes_ = kDefaultMaxPictureBytes;
    std::optional<StringList> settingsLines_;  // the settings file as read; nullopt: not yet
    std::string settingsProblem_;              // why a file that is there was not read
};

}  // namespace zorvik
