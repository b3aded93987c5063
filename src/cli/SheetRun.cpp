// SPDX-License-Identifier: MIT
#include "cli/SheetRun.h"

#include <string_view>
#include <utility>

namespace zorvik::cli {

// startup is made first, since the options and the reading world both need it. The flags, the
// names and the command's own check all come before OpenReadingWorld, so a bad command line stops
// there.
TSheetRun::TSheetRun(const TSheetFlags& flags, const StringList& positional,
                     const std::string& noPictures,
                     const std::function<void(const TSheetOptions&)>& check)
    : startup(MakeStartup(flags.HomeFlag(), flags.PluginFlags())) {
    options = flags.Options(*startup);
    const StringList names = flags.Names(positional);
    if (names.empty()) throw UsageError(noPictures);
    if (check) check(options);

    OpenReadingWorld(*startup);
    TReadableNames readable;
    readable.matches = [this](std::string_view name) { return startup->MatchesMasks(name); };
    readable.masks = [this] { return ReadableMasks(startup->Masks()); };
    TPictureArgs input = flags.Pictures(names, readable);
    for (const TUnreadName& u : input.unread) unread.Report(u.name, u.reason);
    // Names were given but none led to a picture; the reasons collected have been reported by now.
    if (input.pictures.empty()) throw UsageError(noPictures);
    pictures = std::move(input.pictures);
}

// Both callbacks hold this, so the run must outlive the engine returned. They replace any progress
// or placed callback passed in; the rest of callbacks goes through as given.
TSheetMaker TSheetRun::Engine(std::function<std::string()> label, TSheetCallbacks callbacks) {
    callbacks.progress = [this, label = std::move(label)](int position, int maximum) {
        bar.Show(label(), position, maximum);
    };
    // Pictures are read ahead on worker threads; each one's result comes with it when it is
    // placed, on the engine's thread, in list order.
    callbacks.placed = [this](const TPictureRead& read, const TFitBounds&,
                              const std::string& fileName) {
        if (!read.Failed() || unread.Reported(fileName)) return;
        // Cleared first so that the message starts on an empty line; the next progress step draws
        // the bar again.
        bar.Clear();
        unread.Report(fileName, read.failure);
    };
    return TSheetMaker(options, pictures, startup->Loader(), std::move(callbacks));
}

}  // namespace zorvik::cli
