// SPDX-License-Identifier: MIT
// zorvik-cli view: the View Only sheet starting at list item N, written as a picture file of the
// sheet size (PPM, PNG or JPEG by the extension). No sheet JPEG, no page.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/PictureOutput.h"
#include "cli/SheetFlags.h"
#include "cli/SheetRun.h"
#include "sheets/SheetMaker.h"

namespace zorvik {

namespace {

// Draws one sheet and writes it as a single picture. The command's callback hands the parsed
// arguments to RunView, which settles the output and the picture list first, then draws, encodes
// and writes, so a bad argument ends the run before any drawing. The status RunView returns
// becomes the exit status, and unread pictures affect it only once the sheet has been written.
struct ViewArgs {
    cli::TSheetFlags flags;
    StringList pictures;
    int at = 0;
    std::string output;
    std::string format;
};

int RunView(const ViewArgs& args) {
    cli::TPictureOutput output;
    // Optional so that it can be built inside the try, where a UsageError is caught, and still
    // outlive that block.
    std::optional<cli::TSheetRun> setUp;
    try {
        output = cli::ResolvePictureOutput(args.output, args.format);
        setUp.emplace(args.flags, args.pictures, "no pictures to show");
        // With 5 pictures, 4 is the last index accepted; 5 is refused with "from 0 to 4".
        if (args.at < 0 || args.at >= static_cast<int>(setUp->pictures.size())) {
            throw cli::UsageError("--at must be from 0 to " +
                                  std::to_string(setUp->pictures.size() - 1));
        }
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "zorvik-cli view: %s\n", e.what());
        return cli::kExitUsage;
    }
    cli::TSheetRun& run = *setUp;

    TSheetMaker maker = run.Engine([] { return std::string("view"); });
    std::string error;
    const bool drawn = maker.ViewOnly(args.at, &error);
    run.bar.Clear();
    if (!drawn) {
        std::fprintf(stderr, "zorvik-cli view: stopped: %s\n", error.c_str());
        return cli::kExitFailed;
    }
    try {
        // Encoding may throw, while a failed write returns false and fills error; both end in
        // kExitFailed.
        const std::vector<uint8_t> bytes = cli::EncodePicture(
            maker.Sheet(), output.format, maker.Options().jpegQuality, maker.Options().grayScale);
        if (!cli::WritePictureOutput(output, bytes, error)) {
            cli::PrintError(args.output, "cannot write the file: " + error);
            return cli::kExitFailed;
        }
    } catch (const std::exception& e) {
        cli::PrintError(args.output, e.what());
        return cli::kExitFailed;
    }
    // When the picture itself goes to standard output, a printed name would mix with its bytes.
    if (!output.sameAsStdout) std::printf("%s\n", args.output.c_str());
    return run.UnreadStatus();
}

}  // namespace

void AddViewCommand(CLI::App& app) {
    // Parsing fills these fields after this function has returned; the callback's copy of the
    // pointer keeps them alive until then.
    auto args = std::make_shared<ViewArgs>();
    CLI::App* view = app.add_subcommand(
        "view",
        "Draw the View Only sheet that starts at picture N of the list and write it as a picture "
        "of the sheet size: .ppm (binary PPM), .png or .jpg by the extension, - for standard "
        "output. Nothing else is written. Exit status: 0 written, 1 failed, 2 usage error, 3 "
        "written but some picture could not be read (2 before 1 before 3).");
    args->flags.Register(*view, false);
    view->add_option("--at", args->at, "List index of the sheet's first picture (default 0)")
        ->type_name("N");
    view->add_option("-o,--output", args->output,
                     "The picture file to write: FILE.ppm, FILE.png, FILE.jpg, - or a device")
        ->type_name("FILE")
        ->required();
    cli::AddFormatOption(*view, args->format);
    view->add_option("pictures", args->pictures,
                     "Picture files or folders (their pictures, in --sort order), in list order")
        ->type_name("PICTURE");
    view->callback([args] {
        const int status = RunView(*args);
        // The callback cannot return a value, so a non-zero status leaves as an exception that
        // carries it.
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
