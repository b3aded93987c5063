// zorvik-cli view: the View Only sheet starting at list item N, written as a binary PPM of the
// sheet size. No JPEG, no page.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/ProgressBar.h"
#include "cli/ReadFailures.h"
#include "cli/SheetFlags.h"
#include "sheets/FileReplace.h"
#include "sheets/SheetMaker.h"

namespace zorvik {

namespace {

struct ViewArgs {
    cli::TSheetFlags flags;
    StringList pictures;
    int at = 0;
    std::string output;
};

// Binary PPM (P6): header, then red, green, blue of every pixel, rows from the top.
std::vector<uint8_t> PpmBytes(const Bitmap& sheet) {
    const std::string header =
        "P6\n" + std::to_string(sheet.Width()) + " " + std::to_string(sheet.Height()) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(bytes.size() + 3 * static_cast<size_t>(sheet.Width()) * sheet.Height());
    for (int y = 0; y < sheet.Height(); ++y) {
        const uint8_t* row = sheet.ScanLine(y);
        for (int x = 0; x < sheet.Width(); ++x) {
            bytes.insert(bytes.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
    }
    return bytes;
}

int RunView(const ViewArgs& args) {
    const std::unique_ptr<TStartup> startup = cli::MakeStartup(args.flags.HomeFlag());
    TSheetOptions options;
    StringList pictures;
    try {
        options = args.flags.Options(*startup);
        pictures = args.flags.Pictures(args.pictures);
        if (pictures.empty()) throw cli::UsageError("no pictures to show");
        if (args.at < 0 || args.at >= static_cast<int>(pictures.size())) {
            throw cli::UsageError("--at must be from 0 to " + std::to_string(pictures.size() - 1));
        }
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "zorvik-cli view: %s\n", e.what());
        return cli::kExitUsage;
    }

    cli::OpenReadingWorld(*startup);
    cli::TProgressBar bar;
    TSheetCallbacks callbacks;
    callbacks.progress = [&](int position, int maximum) { bar.Show("view", position, maximum); };
    // Reads run ahead on worker threads: the reasons are kept and printed as each picture is
    // placed, in list order.
    cli::TReadFailures failures;
    auto loader = startup->Loader(
        [&](const std::string& name, const std::string& reason) { failures.Add(name, reason); });
    callbacks.placed = [&](const Bitmap&, const TFitBounds&, const std::string& name) {
        std::string reason;
        if (!failures.Take(name, reason)) return;
        bar.Clear();
        std::fprintf(stderr, "zorvik-cli view: cannot read %s%s%s\n", name.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
    };
    TSheetMaker maker(options, pictures, loader, callbacks);
    std::string error;
    const bool drawn = maker.ViewOnly(args.at, &error);
    bar.Clear();
    if (!drawn) {
        std::fprintf(stderr, "zorvik-cli view: stopped: %s\n", error.c_str());
        return cli::kExitFailed;
    }
    if (!WriteFileReplacing(args.output, PpmBytes(maker.Sheet()))) {
        std::fprintf(stderr, "zorvik-cli view: cannot write %s\n", args.output.c_str());
        return cli::kExitFailed;
    }
    std::printf("%s\n", args.output.c_str());
    return 0;
}

}  // namespace

void AddViewCommand(CLI::App& app) {
    auto args = std::make_shared<ViewArgs>();
    CLI::App* view = app.add_subcommand(
        "view",
        "Draw the View Only sheet that starts at picture N of the list and write it as a binary "
        "PPM file of the sheet size. Nothing else is written. Exit status: 0 written, 1 failed, "
        "2 usage error.");
    args->flags.Register(*view, false);
    view->add_option("--at", args->at, "List index of the sheet's first picture (default 0)")
        ->type_name("N");
    view->add_option("-o,--output", args->output, "The PPM file to write")
        ->type_name("FILE.ppm")
        ->required();
    view->add_option("pictures", args->pictures, "Picture files (JPEG, PNG, BMP), in list order")
        ->type_name("PICTURE");
    view->callback([args] {
        const int status = RunView(*args);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
