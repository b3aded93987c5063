// SPDX-License-Identifier: MIT
#include "app/Startup.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/HomeFolder.h"
#include "platform/InstallPaths.h"
#include "platform/Paths.h"
#include "reading/LoadPicture.h"

namespace zorvik {

TStartup::TStartup(std::string homeFolder, std::string outputFolder)
    : home_(std::move(homeFolder)), outputFolder_(std::move(outputFolder)) {}

TStartup TStartup::ForProgram(const std::string& programPath, const std::string& explicitHome) {
    return TStartup(HomeFolder(programPath, explicitHome),
                    DefaultOutputFolder(programPath, explicitHome));
}

std::string TStartup::ReadSettings(TSheetOptions& options, TSavedWindowState& window) {
    if (!settingsLines_) settingsLines_ = ReadSettingsLines(home_, &settingsProblem_);
    ApplySettingsLines(*settingsLines_, options, window);
    return settingsProblem_;
}

bool TStartup::WriteSettings(const TSheetOptions& options, const TSavedWindowState& window) {
    const bool written = SaveSettings(home_, options, window);
    if (written) settingsLines_.reset();
    return written;
}

void TStartup::OpenReadingWorld(const TSusieFrontEnd& frontEnd) {
    if (worldOpened_) return;
    worldOpened_ = true;
    TSusieFrontEnd recording;
    recording.SetStatus = [&](const std::string& text) {
        status_ = text;
        if (frontEnd.SetStatus) frontEnd.SetStatus(text);
    };
    recording.Warning = frontEnd.Warning;
    // The plug-ins are loaded where they will run, so the mode is decided first.
    TSpiHostOptions host = FSpi.Options();
    if (FPluginsInProcess) {
        host.inProcess = *FPluginsInProcess;
    } else {
        TSheetOptions saved;
        TSavedWindowState window;
        ReadSettings(saved, window);
        host.inProcess = host.inProcess || saved.pluginsInProcess;
    }
    host.addressSpaceBytes = HelperAddressSpace(maxPictureBytes_);
    FSpi.SetOptions(host);
    std::error_code ec;
    if (!std::filesystem::exists(home_ + kPluginSettingsFile, ec)) {
        // Without configuration: only a look at the folder now; its plug-ins are loaded when a
        // file first needs them, so that start-up costs no helper.
        const std::string folder =
            installedFolder_ ? *installedFolder_ : ShippedPluginFolderFor(RunningProgramFile());
        if (HoldsPluginFiles(folder)) {
            installed_ = std::make_unique<TInstalledPlugins>(FSpi, folder);
            masksComplete_ = false;
            FMasks = NativeMasks();
            recording.SetStatus(kInstalledPluginsStatus);
            return;
        }
    }
    FSusieReady = InitSusie(FSpi, home_, FMasks, FPluginFolder, recording);
}

const StringList& TStartup::Masks() {
    if (!masksComplete_ && installed_) {
        masksComplete_ = true;
        FMasks = InstalledWorldMasks(installed_->MaskPairs());
    }
    return FMasks;
}

bool TStartup::MatchesMasks(std::string_view fileName) {
    if (!FMasks.empty() && MatchesMask(fileName, FMasks[0])) return true;
    if (masksComplete_) return false;
    const StringList& masks = Masks();
    return !masks.empty() && MatchesMask(fileName, masks[0]);
}

PictureLoader TStartup::Loader() {
    // The world is looked up at each read, so a loader made before OpenReadingWorld still reads
    // in the world that start-up decided.
    return [this](const std::string& fileName, const TSampling& request) {
        TSampling limited = request;
        limited.maxBytes = maxPictureBytes_;
        if (installed_) return ReadPicture(fileName, *installed_, limited);
        return ReadPicture(fileName, Susie(), limited);
    };
}

}  // namespace zorvik
