#pragma once
// The reading world of one home folder, decided once at start-up: the plug-in host, whether the
// plug-ins serve all reading, the mask list and the first status text. Front ends build one and
// pass Susie() to LoadPicture.
#include <memory>
#include <string>

#include "platform/StringList.h"
#include "reading/Spiload.h"

namespace zorvik {

struct TPictureWorld {
    TSpiload FSpi;
    bool FSusieReady = false;
    StringList FMasks;          // item 0: the masks of readable files, item 1: their description
    std::string FPluginFolder;  // the first line of susieplg.cnf, as written
    std::string Status;         // the last status text of the start-up (empty when none)

    // The host to pass to LoadPicture: null in the built-in world.
    TSpiload* Susie() { return FSusieReady ? &FSpi : nullptr; }
};

// Runs InitSusie for homeFolder (ending with '/'). The status text is kept in Status and also
// handed to frontEnd.SetStatus; the "No valid Susie plugin" warning goes to frontEnd.Warning.
std::unique_ptr<TPictureWorld> OpenPictureWorld(const std::string& homeFolder,
                                                const TSusieFrontEnd& frontEnd = {});

}  // namespace zorvik
