// zorvik-cli make: one Make run over the pictures given, writing the sheets (and pages) into the
// output folder and printing the folder and one line per sheet as the output-done list has it.
#include <CLI/CLI.hpp>

#include <signal.h>
#include <cstdio>
#include <memory>

#include "cli/CliCommon.h"
#include "cli/ProgressBar.h"
#include "cli/SheetFlags.h"
#include "sheets/CancelToken.h"
#include "sheets/SheetMaker.h"

namespace zorvik {

namespace {

// Ctrl+C during a run stops it after the picture in hand, as the desktop program's Stop button
// does: the sheets written stay, their pages are chained, nothing is left half-written.
TCancelToken interruptToken;
constexpr int kExitInterrupted = 130;  // the shell's status for a program ended by SIGINT

extern "C" void OnInterrupt(int) { interruptToken.Cancel(); }

// SIGINT sets interruptToken while this object lives; the earlier handler comes back after.
class TInterruptStops {
public:
    TInterruptStops() {
        interruptToken.Reset();
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~TInterruptStops() { sigaction(SIGINT, &previous_, nullptr); }
    TInterruptStops(const TInterruptStops&) = delete;
    TInterruptStops& operator=(const TInterruptStops&) = delete;

private:
    struct sigaction previous_ {};
};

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
    auto loader = startup->Loader([&](const std::string& name, const std::string& reason) {
        bar.Clear();
        std::fprintf(stderr, "zorvik-cli make: cannot read %s%s%s\n", name.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
    });
    TSheetMaker maker(options, pictures, loader, callbacks);
    TMakeResult result;
    {
        const TInterruptStops interrupt;
        maker.SetCancelToken(&interruptToken);
        result = maker.Make();
    }
    bar.Clear();
    if (result.stopped) {
        std::fprintf(stderr, "zorvik-cli make: interrupted after %zu sheet(s)\n",
                     result.doneLines.size());
        return kExitInterrupted;
    }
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
        "Ctrl+C stops after the picture in hand, keeping the sheets written. Exit status: 0 every "
        "sheet written, 1 a sheet failed, 2 usage error, 130 stopped by Ctrl+C.");
    args->flags.Register(*make, true);
    make->add_option("pictures", args->pictures, "Picture files (JPEG, PNG, BMP), in sheet order")
        ->type_name("PICTURE");
    make->callback([args] {
        const int status = RunMake(*args);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
