/*
 * Runs the plug-in start-up into a new world, keeping the last status text on its way to the
 * caller.
 */
#include "reading/PictureWorld.h"

namespace zorvik {

std::unique_ptr<TPictureWorld> OpenPictureWorld(const std::string& homeFolder,
                                                const TSusieFrontEnd& frontEnd) {
    auto world = std::make_unique<TPictureWorld>();
    TSusieFrontEnd recording;
    // Captures the local world by reference, so it must not be called after this function returns.
    recording.SetStatus = [&](const std::string& text) {
        world->Status = text;
        if (frontEnd.SetStatus) frontEnd.SetStatus(text);
    };
    recording.Warning = frontEnd.Warning;
    world->FSusieReady =
        InitSusie(world->FSpi, homeFolder, world->FMasks, world->FPluginFolder, recording);
    return world;
}

}  // namespace zorvik
