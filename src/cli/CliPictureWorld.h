#pragma once
// The reading world of zorvik-cli's commands: the plug-in world when the home folder's
// susieplg.cnf names a folder of usable plug-ins, else the built-in readers. Pass Susie() of the
// result to LoadPicture.
#include <memory>
#include <string>

#include "reading/PictureWorld.h"

namespace zorvik::cli {

// homeFolder ends with '/' (see HomeFolder). The "No valid Susie plugin" warning is printed to
// stderr; the status text is kept in the result, not printed.
std::unique_ptr<TPictureWorld> OpenCliPictureWorld(const std::string& homeFolder);

}  // namespace zorvik::cli
