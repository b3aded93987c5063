/*
 * Opens the picture world of a home folder with a front end that prints warnings to stderr and
 * ignores status text.
 */
#include "cli/CliPictureWorld.h"

#include "cli/CliCommon.h"

namespace zorvik::cli {

std::unique_ptr<TPictureWorld> OpenCliPictureWorld(const std::string& homeFolder) {
    TSusieFrontEnd frontEnd;
    frontEnd.Warning = [](const std::string& text, const std::string& caption) {
        PrintError("", "warning: " + text + " (" + caption + ")");
    };
    return OpenPictureWorld(homeFolder, frontEnd);
}

}  // namespace zorvik::cli
