// SPDX-License-Identifier: MIT
#include "app/SusieStartup.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/FileBytes.h"
#include "platform/StringList.h"

namespace zorvik {

StringList NativeMasks() { return {"*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png", "BMP & JPEG graphics"}; }

StringList SusieMasks(const StringList& pairs) {
    std::string masks;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) masks += pairs[i] + ";";
    masks += "*.bmp";
    return {masks, "Susie graphics"};
}

namespace {

// Calls each(mask) for every mask of a ";"-separated list, empty ones left out.
template <typename Each>
void ForEachMask(std::string_view list, Each each) {
    while (!list.empty()) {
        const size_t end = std::min(list.find(';'), list.size());
        if (end > 0) each(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
}

}  // namespace

StringList InstalledWorldMasks(const StringList& pairs) {
    std::string masks = NativeMasks().at(0);
    std::vector<std::string> seen;
    ForEachMask(masks, [&](std::string_view mask) { seen.push_back(AsciiUpper(mask)); });
    // A plug-in may report several masks in one entry ("*.tif;*.tiff").
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        ForEachMask(pairs[i], [&](std::string_view mask) {
            std::string upper = AsciiUpper(mask);
            if (std::find(seen.begin(), seen.end(), upper) != seen.end()) return;
            seen.push_back(std::move(upper));
            masks += ';';
            masks += mask;
        });
    }
    return {masks, "BMP & JPEG & Susie graphics"};
}

namespace {

// The first line of a text file (CR LF, LF or CR end it). False when the file cannot be read
// or holds no line at all.
bool ReadFirstLine(const std::string& path, std::string& line) {
    // Read as a regular file only (a pipe would block, a device never end), and only up to the
    // settings cap.
    StringList lines;
    try {
        lines = LoadStringsFromFile(path, kMaxSettingsBytes);
    } catch (const Exception&) {
        return false;
    }
    if (lines.empty()) return false;
    line = lines.front();
    return true;
}

}  // namespace

bool InitSusie(TSpiload& spi, const std::string& homeFolder, StringList& masks,
               std::string& pluginFolder, const TSusieFrontEnd& frontEnd) {
    const std::string settings = homeFolder + kPluginSettingsFile;
    std::error_code ec;
    if (!std::filesystem::exists(settings, ec)) {
        masks = NativeMasks();
        if (frontEnd.SetStatus) frontEnd.SetStatus(kNativeStatus);
        return false;
    }
    std::string folder;
    if (!ReadFirstLine(settings, folder)) {
        masks = NativeMasks();
        return false;
    }
    pluginFolder = folder;

    spi.LoadPlugins(pluginFolder);
    StringList pairs;
    if (spi.CollectMasks(pairs) == 0) {
        if (frontEnd.Warning) frontEnd.Warning(kNoPluginMessage, kNoPluginCaption);
        masks = NativeMasks();
        return false;
    }
    std::string names;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) names += pairs[i + 1] + " ";
    masks = SusieMasks(pairs);
    if (frontEnd.SetStatus) frontEnd.SetStatus("Loaded Susie plugin:." + names);
    return true;
}

}  // namespace zorvik
