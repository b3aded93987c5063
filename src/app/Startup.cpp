// SPDX-License-Identifier: MIT
#include "app/Startup.h"

#include <utility>

#include "app/HomeFolder.h"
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
    FSusieReady = InitSusie(FSpi, home_, FMasks, FPluginFolder, recording);
}

PictureLoader TStartup::Loader() {
    // The world is looked up at each read, so a loader made before OpenReadingWorld still reads
    // in the world that start-up decided.
    return [this](const std::string& fileName, const TSampling& request) {
        if (request.maxBytes == maxPictureBytes_) return ReadPicture(fileName, Susie(), request);
        TSampling limited = request;
        limited.maxBytes = maxPictureBytes_;
        return ReadPicture(fileName, Susie(), limited);
    };
}

}  // namespace zorvik
