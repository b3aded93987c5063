// zorvik-cli make: one Make run over the pictures given, writing the sheets (and pages) into the
// output folder and printing the folder and one line per sheet as the output-done list has it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "cli/CliCommon.h"
#include "cli/ProgressBar.h"
#include "cli/ReadFailures.h"
#include "cli/SheetFlags.h"
#include "sheets/SheetMaker.h"

namespace zorvik {

namespace {

struct MakeArgs {
    cli::TSheetFlags flags;
    StringList pictures;
};

int RunMake(const MakeArgs& args) {
    const std::unique_ptr<TStartup> startup = cli::MakeStartup(args.flags.HomeFlag());
    TSheetOptions options;
    StringList pictures;
    try {
        options = args.flags.Options(*startup);
        pictures = args.flags.Pictures(args.pictures);
        if (pictures.empty()) throw cli::UsageError("no pictures to make sheets of");
        if (options.outputFolder.empty()) throw cli::UsageError("no output folder: give --out DIR");
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "zorvik-cli make: %s\n", e.what());
        return cli::kExitUsage;
    }

    std::printf("%s\n", options.outputFolder.c_str());
    std::fflush(stdout);
    cli::OpenReadingWorld(*startup);
    cli::TProgressBar bar;
    const int pages = options.PageCount(static_cast<int>(pictures.size()));
    int sheet = 1;
    TSheetCallbacks callbacks;
    callbacks.progress = [&](int position, int maximum) {
        bar.Show("sheet " + std::to_string(sheet) + "/" + std::to_string(pages), position, maximum);
    };
    callbacks.sheetDone = [&](const std::string& line) {
        bar.Clear();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        ++sheet;
    };
    // Reads run ahead on worker threads: the reasons are kept and printed as each picture is
    // placed, in list order.
    cli::TReadFailures failures;
    auto loader = startup->Loader(
        [&](const std::string& name, const std::string& reason) { failures.Add(name, reason); });
    callbacks.placed = [&](const Bitmap&, const TFitBounds&, const std::string& name) {
        std::string reason;
        if (!failures.Take(name, reason)) return;
        bar.Clear();
        std::fprintf(stderr, "zorvik-cli make: cannot read %s%s%s\n", name.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
    };
    TSheetMaker maker(options, pictures, loader, callbacks);
    const TMakeResult result = maker.Make();
    bar.Clear();
    if (!result.completed) {
        std::fprintf(stderr, "zorvik-cli make: stopped: %s\n", result.error.c_str());
        return cli::kExitFailed;
    }
    return result.failedSheets > 0 ? cli::kExitFailed : 0;
}

}  // namespace

void AddMakeCommand(CLI::App& app) {
    auto args = std::make_shared<MakeArgs>();
    CLI::App* make = app.add_subcommand(
        "make",
        "Make contact sheets of the pictures: one JPEG per sheet (and an HTML page with --html) "
        "in the output folder. Options start from the settings file zorvik.cfg of the home "
        "folder, which is never written. Prints the output folder, then one line per sheet. "
        "Exit status: 0 every sheet written, 1 a sheet failed, 2 usage error.");
    args->flags.Register(*make, true);
    make->add_option("pictures", args->pictures, "Picture files (JPEG, PNG, BMP), in sheet order")
        ->type_name("PICTURE");
    make->callback([args] {
        const int status = RunMake(*args);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
