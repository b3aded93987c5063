// SPDX-License-Identifier: MIT
#include "reading/InstalledPlugins.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Paths.h"
#include "reading/LoadPicture.h"

namespace zorvik {

// Puts off loading the plug-ins until a file or a mask query needs them, then shares the one
// loaded host between threads. ReadPicture sends built-in names straight to the readers and the
// others through Host(), turning a loading exception into a failed read.
TInstalledPlugins::TInstalledPlugins(TSpiload& host, std::string folder)
    : host_(host), folder_(std::move(folder)) {}

TSpiload& TInstalledPlugins::Host() {
    // If loading throws, the flag stays unset and the next call tries again.
    std::call_once(loadOnce_, [this] {
        host_.LoadPlugins(folder_);
        loaded_.store(true);
    });
    return host_;
}

const StringList& TInstalledPlugins::MaskPairs() {
    // This needs its own flag: Host() runs inside the call and uses loadOnce_. Filling a local
    // list first leaves pairs_ untouched if collecting throws.
    std::call_once(masksOnce_, [this] {
        StringList pairs;
        Host().CollectMasks(pairs);
        pairs_ = std::move(pairs);
    });
    return pairs_;
}

bool HoldsPluginFiles(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    // A folder that cannot be opened or read further sets ec, which ends the loop with false.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (MatchesMask(it->path().filename().string(), "*.spi") &&
            it->is_regular_file(typeError)) {
            return true;
        }
    }
    return false;
}

TPictureRead ReadPicture(const std::string& fileName, TInstalledPlugins& installed,
                         const TSampling& request) {
    // Returning before Host() is what keeps these files from starting a load.
    if (IsBuiltInPictureName(fileName)) return ReadPicture(fileName, nullptr, request);
    TSpiload* host = nullptr;
    try {
        host = &installed.Host();
    } catch (const std::exception& e) {
        return FailedRead(std::string("The Susie plug-ins could not be loaded: ") + e.what());
    }
    // Plug-ins that could not be loaded at all (a helper that cannot close itself in) are the
    // reason, rather than a plain "no plug-in accepts this file".
    if (host->Plugins().empty() && !host->LoadFailure().empty()) {
        return FailedRead(host->LoadFailure());
    }
    return ReadPicture(fileName, host, request);
}

}  // namespace zorvik
