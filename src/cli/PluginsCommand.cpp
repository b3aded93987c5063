// SPDX-License-Identifier: MIT
// zorvik-cli plugins: which reading world the home folder gives, the plug-in folder, the
// plug-ins kept and the masks they report.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/CliCommon.h"
#include "platform/Errors.h"
#include "platform/InstallPaths.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "reading/InstalledPlugins.h"
#include "reading/SpiHelper.h"
#include "reading/Spiload.h"

namespace zorvik {

namespace {

// Shows how the home folder makes pictures readable, after changing that setup when asked to. The
// parser fills one PluginsArgs, and the command's callback hands it to RunPlugins. A change is
// written by ChangeSettings before the reading world is opened, so the report that follows
// describes the new state; a failed change ends the command without a report. The report takes its
// facts from the installed plug-ins when the world has them, and otherwise from the world itself.
struct PluginsArgs {
    std::string home;
    cli::TPluginFlags plugins;
    bool enable = false;
    bool disable = false;
    bool reset = false;
    std::string pluginFolder;
};

// Writes the home folder's susieplg.cnf with lines (none: an empty file).
int WriteSettingsFile(const std::string& home, const std::string& settings,
                      const StringList& lines) {
    // The error code keeps create_directories from throwing and is not looked at: if the folder
    // could not be made, saving the file below fails and gives the reason.
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    try {
        SaveStringsToFile(lines, settings);
    } catch (const Exception& e) {
        cli::PrintError(settings, std::string("cannot write the file: ") + e.what());
        return cli::kExitFailed;
    }
    return cli::kExitOk;
}

// --enable: susieplg.cnf in the home folder names the plug-in folder (every format through the
// plug-ins). --disable: an empty susieplg.cnf (the built-in readers only). --reset: no
// susieplg.cnf (the built-in readers, and the installed plug-ins for the other formats).
int ChangeSettings(const PluginsArgs& args, const std::string& home) {
    const std::string settings = home + kPluginSettingsFile;
    // The parser lets at most one of the three flags through, and RunPlugins calls this only with
    // one set, so what is left after reset and disable is enable.
    if (args.reset) {
        std::error_code ec;
        // remove returns false both for a missing file and for a failure, and only a failure sets
        // ec. A second --reset therefore succeeds too.
        if (!std::filesystem::remove(settings, ec) && ec) {
            cli::PrintError(settings, "cannot remove the file: " + ec.message());
            return cli::kExitFailed;
        }
        std::printf("Reset: %s removed\n", settings.c_str());
        return cli::kExitOk;
    }
    if (args.disable) {
        // No lines at all, which differs from having no file: the installed plug-ins then stay out
        // of use.
        const int status = WriteSettingsFile(home, settings, {});
        if (status == cli::kExitOk) {
            std::printf("Disabled: %s is empty (the built-in readers only)\n", settings.c_str());
        }
        return status;
    }
    const std::string folder = args.pluginFolder.empty()
                                   ? ShippedPluginFolderFor(RunningProgramFile())
                                   : args.pluginFolder;
    // Checked before anything is written, so a wrong folder leaves the present susieplg.cnf as it
    // was.
    if (!HoldsPluginFiles(folder)) {
        cli::PrintError(folder, "no plug-ins (*.spi) in this folder");
        return cli::kExitFailed;
    }
    // The file is written anew with the folder as its single line; earlier lines are not kept.
    const int status = WriteSettingsFile(home, settings, {folder});
    if (status == cli::kExitOk) {
        std::printf("Enabled: %s names %s\n", settings.c_str(), folder.c_str());
    }
    return status;
}

int RunPlugins(const PluginsArgs& args) {
    const std::unique_ptr<TStartup> world = cli::MakeStartup(args.home, args.plugins);
    const std::string& home = world->Home();
    if (args.enable || args.disable || args.reset) {
        // Must come before OpenReadingWorld, or the report would describe the setup from before
        // the change.
        const int status = ChangeSettings(args, home);
        if (status != cli::kExitOk) return status;
    }
    cli::OpenReadingWorld(*world);

    // Without susieplg.cnf, the installed plug-ins read what the built-in readers do not; they
    // are loaded here (a run loads them only when a file needs them).
    TInstalledPlugins* installed = world->Installed();
    // Called for the loading alone; what it returns is not used.
    if (installed != nullptr) installed->Host();
    // The order of the tests matters: a ready Susie world is named first, and the built-in readers
    // alone are what remains when there are no installed plug-ins either.
    std::printf("World: %s\n", world->FSusieReady ? "Susie plug-ins"
                               : installed != nullptr
                                   ? "built-in readers for JPEG, BMP and PNG, the installed "
                                     "plug-ins for the other formats (no susieplg.cnf)"
                                   : "built-in readers");
    std::printf("Home folder: %s\n", home.c_str());
    if (installed != nullptr) {
        std::printf("Plug-in folder: %s (installed)\n", installed->Folder().c_str());
    } else {
        std::printf("Plug-in folder: %s\n",
                    world->FPluginFolder.empty() ? "(none)" : world->FPluginFolder.c_str());
    }
    if (!world->StatusText().empty()) std::printf("Status: %s\n", world->StatusText().c_str());

    // Left out when no plug-in can take part, as with an empty susieplg.cnf; how plug-ins are run
    // would say nothing there.
    if (world->FSusieReady || installed != nullptr || !world->FSpi.Plugins().empty()) {
        std::printf("Plug-ins run: %s\n", world->FSpi.IsolationText().c_str());
        // In-process plug-ins use no helper program, so its path is shown only for the other way
        // of running.
        if (!world->FSpi.Options().inProcess) {
            std::printf("Helper: %s\n", DefaultSpiHelperProgram().c_str());
        }
    }
    // Loading trouble is part of the report, not a failure of the command: the listing goes on and
    // the status stays 0.
    if (!world->FSpi.LoadFailure().empty()) {
        std::printf("Helper failure: %s\n", world->FSpi.LoadFailure().c_str());
    }
    if (!world->FSpi.LoadRefusal().empty()) {
        std::printf("Refused while loading: %s\n", world->FSpi.LoadRefusal().c_str());
    }
    const auto& plugins = world->FSpi.Plugins();
    std::printf("Plug-ins kept: %zu\n", plugins.size());
    for (const auto& plugin : plugins) {
        // The folder was printed above, so the bare file name is enough.
        const std::string name = std::filesystem::path(plugin->path).filename().string();
        std::printf("  %s\n", name.c_str());
    }

    // A flat list in which two neighbouring strings make one entry: 6 strings are counted as 3 and
    // printed on 3 lines.
    StringList pairs;
    if (installed != nullptr) {
        pairs = installed->MaskPairs();
    } else {
        world->FSpi.CollectMasks(pairs);
    }
    std::printf("Masks and formats: %zu\n", pairs.size() / 2);
    // Testing i + 1 keeps the second string within the list, skips an odd one at the end and runs
    // no round for an empty list, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        std::printf("  %s\t%s\n", pairs[i].c_str(), pairs[i + 1].c_str());
    }
    std::printf("File masks: %s\n", world->Masks().at(0).c_str());
    return cli::kExitOk;
}

}  // namespace

void AddPluginsCommand(CLI::App& app) {
    // The options write into this object and the callback reads it after this function has
    // returned; the callback's copy of the pointer keeps it alive until then.
    auto args = std::make_shared<PluginsArgs>();
    CLI::App* command = app.add_subcommand(
        "plugins",
        "Show the reading world of the home folder: without a susieplg.cnf the built-in "
        "readers for JPEG, BMP and PNG and the installed plug-ins for the other formats; with "
        "one, the Susie plug-ins it names (or the built-in readers when it is empty), with their "
        "file masks. --enable writes a susieplg.cnf naming the installed plug-ins "
        "(PREFIX/lib/zorvik/plugins), --disable an empty one, --reset removes it. Exit status: "
        "0 done, 1 the settings file could not be changed, 2 usage error.");
    cli::AddHomeOption(*command, args->home);
    cli::AddPluginOptions(*command, args->plugins);
    auto* enable = command->add_flag("--enable", args->enable,
                                     "Write susieplg.cnf in the home folder naming the installed "
                                     "plug-in folder: every format through the plug-ins");
    auto* disable = command->add_flag(
        "--disable", args->disable,
        "Write an empty susieplg.cnf in the home folder: the built-in readers only");
    auto* reset = command->add_flag(
        "--reset", args->reset,
        "Remove susieplg.cnf from the home folder: the built-in readers, and the installed "
        "plug-ins for the other formats");
    // An exclusion works in both directions, so three calls cover every pair. --enable --reset is
    // thus a usage error before any file is touched.
    enable->excludes(disable);
    enable->excludes(reset);
    disable->excludes(reset);
    // Given without --enable it is a usage error rather than being ignored. Left out, the string
    // stays empty and ChangeSettings takes the shipped folder.
    command
        ->add_option("--plugin-folder", args->pluginFolder,
                     "With --enable: the plug-in folder to name instead of the installed one")
        ->type_name("DIR")
        ->needs(enable);
    command->callback([args] {
        const int status = RunPlugins(*args);
        // A callback returns nothing, so the status travels in the exception, which CLI11 turns
        // into the exit code. Success just returns.
        if (status != cli::kExitOk) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
