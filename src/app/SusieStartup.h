// SPDX-License-Identifier: MIT
#pragma once
// The start-up decision between the two reading worlds: the built-in readers, or the Susie
// plug-ins of the folder that the home folder's susieplg.cnf names.
#include <functional>
#include <string>

#include "platform/StringList.h"
#include "reading/Spiload.h"

namespace zorvik {

// How the start-up reports to the front end: the status line, and a warning message box.
struct TSusieFrontEnd {
    std::function<void(const std::string& text)> SetStatus;
    std::function<void(const std::string& text, const std::string& caption)> Warning;
};

// Texts of the start-up.
inline constexpr const char* kNativeStatus =
    "Zorvik Native Graphics Initialized. JPEG & BMP & PNG can be read. ";
// The status of the world without configuration (no susieplg.cnf, installed plug-ins present).
inline constexpr const char* kInstalledPluginsStatus =
    "Zorvik Native Graphics Initialized. JPEG & BMP & PNG can be read, other formats through the "
    "installed Susie plug-ins. ";
inline constexpr const char* kNoPluginMessage = "No valid Susie plugin";
inline constexpr const char* kNoPluginCaption = "Bad Folder";
inline constexpr const char* kPluginSettingsFile = "susieplg.cnf";

// The mask list of the built-in world: masks, description.
StringList NativeMasks();
// The mask list of the plug-in world from CollectMasks' pairs: every mask followed by ';', then
// "*.bmp"; description "Susie graphics".
StringList SusieMasks(const StringList& pairs);
// The mask list of the world without configuration: the built-in readers' masks, then every
// mask of CollectMasks' pairs that is not among them yet (letter case ignored), each once;
// description "BMP & JPEG & Susie graphics".
StringList InstalledWorldMasks(const StringList& pairs);

// Decides the world at start-up: reads homeFolder + "susieplg.cnf", loads the plug-ins of the
// folder named by its first line into spi and sets masks. True when the plug-in world is in
// force. pluginFolder receives the first line (empty when there is none).
bool InitSusie(TSpiload& spi, const std::string& homeFolder, StringList& masks,
               std::string& pluginFolder, const TSusieFrontEnd& frontEnd);

}  // namespace zorvik
