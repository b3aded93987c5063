// SPDX-License-Identifier: MIT
// zorvik-cli make: one Make run over the pictures given, writing the sheets (and pages) into the
// output folder and printing the folder and one line per sheet as the output-done list has it.
#include <CLI/CLI.hpp>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/JsonText.h"
#include "cli/PictureArgs.h"
#include "cli/SheetFlags.h"
#include "cli/SheetRun.h"
#include "platform/Paths.h"
#include "sheets/CancelToken.h"
#include "sheets/HtmlPage.h"
#include "sheets/OutputFileName.h"
#include "sheets/OutputFolder.h"
#include "sheets/SheetMaker.h"

namespace zorvik {

namespace {

// Ctrl+C, a hang-up and SIGTERM (timeout, a service manager) stop a run after the picture in
// hand, as the desktop program's Stop button does: the sheets written stay, their pages are
// chained, nothing is left half-written. The status tells which signal it was: 128 + its number,
// as the shell reports a program that it ended.
TCancelToken stopToken;
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

extern "C" void OnStopSignal(int signo) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signo);  // the first signal names the stop
    stopToken.Cancel();
}

// The stop signals set stopToken while this object lives; the earlier handlers come back after.
class TStopSignals {
public:
    TStopSignals() {
        stopToken.Reset();
        stopSignal.store(0);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        // A line being written to a slow reader goes on after the signal, not lost to EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &action, &previous_[i]);
    }
    ~TStopSignals() {
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

private:
    struct sigaction previous_[std::size(kStopSignals)]{};
};

struct MakeArgs {
    cli::TSheetFlags flags;
    StringList pictures;
    bool dryRun = false;
    bool json = false;
};

// One sheet of the run as the summary tells it.
struct SheetSummary {
    std::string file;  // bare file name
    std::string page;  // bare page name, empty without one
    bool written = false;
    std::string reason;  // why it was not written
};

// The sheet and page names a run would write now: the first free numbers, one after another,
// by the rule the run itself follows.
std::vector<SheetSummary> PlannedSheets(const TSheetOptions& options, int pages) {
    std::unordered_set<std::string> taken;
    std::vector<SheetSummary> sheets;
    for (int page = 0; page < pages; ++page) {
        const std::string name = OutputFileName(
            options.outputFolder, options.prefix,
            [&](const std::string& n) { return taken.contains(n) || SheetNameTaken(n); },
            options.makeHtml, options.sheetFormat);
        taken.insert(name);
        SheetSummary sheet;
        sheet.file = ExtractFileName(name);
        if (options.makeHtml) sheet.page = ExtractFileName(PageFileName(name));
        sheets.push_back(sheet);
    }
    return sheets;
}

// The sheets a run made.
std::vector<SheetSummary> MadeSheets(const TMakeResult& result) {
    std::vector<SheetSummary> sheets;
    for (const TSheetRecord& record : result.sheets) {
        SheetSummary sheet;
        sheet.file = ExtractFileName(record.fileName);
        if (!record.pageName.empty()) sheet.page = ExtractFileName(record.pageName);
        sheet.written = record.written;
        sheet.reason = record.reason;
        sheets.push_back(sheet);
    }
    return sheets;
}

void PrintJson(const std::string& folder, bool dryRun, const std::vector<SheetSummary>& sheets,
               const cli::TUnreadLog& unread, const std::string& error, int status) {
    std::string out = "{\n  \"folder\": " + cli::JsonString(folder) +
                      ",\n  \"dry_run\": " + (dryRun ? "true" : "false") + ",\n  \"sheets\": [";
    for (size_t i = 0; i < sheets.size(); ++i) {
        const SheetSummary& s = sheets[i];
        out += std::string(i ? "," : "") + "\n    {\"file\": " + cli::JsonString(s.file) +
               ", \"page\": " + (s.page.empty() ? "null" : cli::JsonString(s.page)) +
               ", \"written\": " + (s.written ? "true" : "false");
        if (!s.reason.empty()) out += ", \"reason\": " + cli::JsonString(s.reason);
        out += "}";
    }
    out += std::string(sheets.empty() ? "" : "\n  ") + "],\n  \"pictures_not_read\": [";
    const auto& names = unread.Names();
    for (size_t i = 0; i < names.size(); ++i) {
        out += std::string(i ? "," : "") + "\n    {\"name\": " + cli::JsonString(names[i].name) +
               ", \"reason\": " + cli::JsonString(names[i].reason) + "}";
    }
    out += std::string(names.empty() ? "" : "\n  ") + "],\n";
    if (!error.empty()) out += "  \"error\": " + cli::JsonString(error) + ",\n";
    out += "  \"status\": " + std::to_string(status) + "\n}\n";
    cli::PrintOut(out);
}

// The output folder cannot take the sheets: the run ends before any picture is read.
struct TOutputRefused {
    std::string reason;
};

int RunMake(const MakeArgs& args) {
    std::optional<cli::TSheetRun> setUp;
    bool createFolder = false;
    std::string folder;  // the output folder, once the options are known
    try {
        setUp.emplace(args.flags, args.pictures, "no pictures to make sheets of",
                      [&](const TSheetOptions& options) {
                          if (options.outputFolder.empty())
                              throw cli::UsageError("no output folder: give --out DIR");
                          folder = options.outputFolder;
                          const std::string problem =
                              OutputFolderProblem(options.outputFolder, createFolder);
                          if (!problem.empty()) throw TOutputRefused{problem};
                      });
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "zorvik-cli make: %s\n", e.what());
        return cli::kExitUsage;
    } catch (const TOutputRefused& refused) {
        std::fprintf(stderr, "zorvik-cli make: %s: %s\n", folder.c_str(), refused.reason.c_str());
        if (args.json) PrintJson(folder, args.dryRun, {}, {}, refused.reason, cli::kExitFailed);
        return cli::kExitFailed;
    }
    cli::TSheetRun& run = *setUp;
    const TSheetOptions& options = run.options;
    const int pages = options.PageCount(static_cast<int>(run.pictures.size()));

    if (args.dryRun) {
        if (createFolder) {
            std::fprintf(stderr, "zorvik-cli make: %s: does not exist yet; the run creates it\n",
                         folder.c_str());
        }
        const std::vector<SheetSummary> sheets = PlannedSheets(options, pages);
        if (args.json) {
            PrintJson(options.outputFolder, true, sheets, run.unread, "", run.UnreadStatus());
        } else {
            std::string text = options.outputFolder + "\n";
            for (const SheetSummary& s : sheets) {
                text += s.file + "\n";
                if (!s.page.empty()) text += s.page + "\n";
            }
            cli::PrintOut(text);
        }
        return run.UnreadStatus();
    }

    if (createFolder) {
        if (const std::string problem = CreateOutputFolder(folder); !problem.empty()) {
            std::fprintf(stderr, "zorvik-cli make: %s: %s\n", folder.c_str(), problem.c_str());
            if (args.json) PrintJson(folder, false, {}, run.unread, problem, cli::kExitFailed);
            return cli::kExitFailed;
        }
    }
    // A reader of the lines that goes away ends the printing, never the run.
    if (!args.json) cli::PrintOut(options.outputFolder + "\n");
    int sheet = 1;
    TSheetCallbacks callbacks;
    callbacks.sheetDone = [&](const std::string& line, const TSheetRecord& record) {
        run.bar.Clear();
        if (!record.written)
            cli::PrintError(record.fileName, "cannot write the sheet: " + record.reason);
        if (!args.json) cli::PrintOut(line + "\n");
        ++sheet;
    };
    TSheetMaker maker =
        run.Engine([&] { return "sheet " + std::to_string(sheet) + "/" + std::to_string(pages); },
                   std::move(callbacks));
    TMakeResult result;
    {
        const TStopSignals stopSignals;
        maker.SetCancelToken(&stopToken);
        result = maker.Make();
    }
    run.bar.Clear();
    int status = run.UnreadStatus();
    if (!result.completed || result.failedSheets > 0) status = cli::kExitFailed;
    if (result.stopped) {
        const int signo = stopSignal.load() != 0 ? stopSignal.load() : SIGINT;
        std::fprintf(stderr, "zorvik-cli make: %s after %zu sheet(s)\n",
                     signo == SIGINT   ? "interrupted"
                     : signo == SIGHUP ? "hung up"
                                       : "terminated",
                     result.sheets.size());
        status = 128 + signo;
    } else if (!result.completed) {
        std::fprintf(stderr, "zorvik-cli make: stopped: %s\n", result.error.c_str());
    }
    if (args.json)
        PrintJson(options.outputFolder, false, MadeSheets(result), run.unread, result.error,
                  status);
    return status;
}

}  // namespace

void AddMakeCommand(CLI::App& app) {
    auto args = std::make_shared<MakeArgs>();
    CLI::App* make = app.add_subcommand(
        "make",
        "Make contact sheets of the pictures: one JPEG (or PNG) per sheet (and an HTML page with "
        "--html) "
        "in the output folder. Options start from the settings file zorvik.cfg of the home "
        "folder, which is never written. Prints the output folder, then one line per sheet. "
        "Ctrl+C, SIGHUP and SIGTERM stop after the picture in hand, keeping the sheets written. "
        "Exit status: 0 every sheet written, 1 a sheet or standard output failed, 2 usage error, "
        "3 every sheet written but some picture could not be read, 130/129/143 stopped by "
        "SIGINT/SIGHUP/SIGTERM (2 before the signal's before 1 before 3).");
    args->flags.Register(*make, true);
    make->add_flag("--dry-run,-n", args->dryRun,
                   "Print the sheets and pages the run would write, and write nothing");
    make->add_flag("--json", args->json,
                   "Print a JSON summary on stdout in place of the folder and sheet lines");
    make->add_option("pictures", args->pictures,
                     "Picture files or folders (their pictures, in --sort order), in sheet order")
        ->type_name("PICTURE");
    make->callback([args] {
        const int status = RunMake(*args);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
