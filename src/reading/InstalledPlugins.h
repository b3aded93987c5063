// SPDX-License-Identifier: MIT
#pragma once
// The reading world without configuration: when the home folder has no susieplg.cnf, JPEG, BMP and
// PNG files are read by the built-in readers as in the built-in world, and every other file by the
// installed plug-ins. The plug-ins are loaded (their helper started) only when a file first needs
// them, so that a run of JPEG, BMP and PNG files never starts a helper.
#include <atomic>
#include <mutex>
#include <string>

#include "platform/Sampling.h"
#include "platform/StringList.h"
#include "reading/PictureRead.h"
#include "reading/Spiload.h"

namespace zorvik {

class TInstalledPlugins {
public:
    // host is the host to load the plug-ins of folder into, at their first use; it must have no
    // plug-ins yet and outlive this object.
    TInstalledPlugins(TSpiload& host, std::string folder);
    TInstalledPlugins(const TInstalledPlugins&) = delete;
    TInstalledPlugins& operator=(const TInstalledPlugins&) = delete;

    const std::string& Folder() const { return folder_; }
    // The host with the folder's plug-ins loaded: the first call loads them (in helper mode it
    // starts a helper), from whichever thread comes first; the others wait for it.
    TSpiload& Host();
    // Whether the plug-ins have been loaded (Host() was called).
    bool Loaded() const { return loaded_.load(); }
    // The (mask, format name) pairs the plug-ins report, asked for once (loading them first).
    const StringList& MaskPairs();

private:
    TSpiload& host_;
    std::string folder_;
    std::once_flag loadOnce_;
    std::atomic<bool> loaded_{false};
    std::once_flag masksOnce_;
    StringList pairs_;
};

// True when folder holds a plug-in file (a regular file "*.spi", any case).
bool HoldsPluginFiles(const std::string& folder);

// Reads fileName in the world without configuration: a name the built-in world reads (by its
// extension: JPEG, PNG, BMP) by the built-in readers, every other through the installed plug-ins.
// Never throws; safe from several threads at once (see ReadPicture).
TPictureRead ReadPicture(const std::string& fileName, TInstalledPlugins& installed,
                         const TSampling& request);

}  // namespace zorvik
