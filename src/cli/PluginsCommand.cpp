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
#include "reading/SpiHelper.h"
#include "reading/Spiload.h"

namespace zorvik {

namespace {

struct PluginsArgs {
    std::string home;
    cli::TPluginFlags plugins;
    bool enable = false;
    bool disable = false;
    std::string pluginFolder;
};

bool HoldsPlugins(const std::string& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (MatchesMask(it->path().filename().string(), "*.spi")) return true;
    }
    return false;
}

// --enable: susieplg.cnf in the home folder names the plug-in folder. --disable: removes it.
int ChangeSettings(const PluginsArgs& args, const std::string& home) {
    const std::string settings = home + kPluginSettingsFile;
    if (args.disable) {
        std::error_code ec;
        if (!std::filesystem::remove(settings, ec) && ec) {
            cli::PrintError(settings, "cannot remove the file: " + ec.message());
            return cli::kExitFailed;
        }
        std::printf("Disabled: %s removed\n", settings.c_str());
        return cli::kExitOk;
    }
    const std::string folder = args.pluginFolder.empty()
                                   ? ShippedPluginFolderFor(RunningProgramFile())
                                   : args.pluginFolder;
    if (!HoldsPlugins(folder)) {
        cli::PrintError(folder, "no plug-ins (*.spi) in this folder");
        return cli::kExitFailed;
    }
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    try {
        SaveStringsToFile({folder}, settings);
    } catch (const Exception& e) {
        cli::PrintError(settings, std::string("cannot write the file: ") + e.what());
        return cli::kExitFailed;
    }
    std::printf("Enabled: %s names %s\n", settings.c_str(), folder.c_str());
    return cli::kExitOk;
}

int RunPlugins(const PluginsArgs& args) {
    const std::unique_ptr<TStartup> world = cli::MakeStartup(args.home, args.plugins);
    const std::string& home = world->Home();
    if (args.enable || args.disable) {
        const int status = ChangeSettings(args, home);
        if (status != cli::kExitOk) return status;
    }
    cli::OpenReadingWorld(*world);

    std::printf("World: %s\n", world->FSusieReady ? "Susie plug-ins" : "built-in readers");
    std::printf("Home folder: %s\n", home.c_str());
    std::printf("Plug-in folder: %s\n",
                world->FPluginFolder.empty() ? "(none)" : world->FPluginFolder.c_str());
    if (!world->StatusText().empty()) std::printf("Status: %s\n", world->StatusText().c_str());

    if (world->FSusieReady || !world->FSpi.Plugins().empty()) {
        std::printf("Plug-ins run: %s\n", world->FSpi.IsolationText().c_str());
        if (!world->FSpi.Options().inProcess) {
            std::printf("Helper: %s\n", DefaultSpiHelperProgram().c_str());
        }
    }
    if (!world->FSpi.LoadFailure().empty()) {
        std::printf("Helper failure: %s\n", world->FSpi.LoadFailure().c_str());
    }
    if (!world->FSpi.LoadRefusal().empty()) {
        std::printf("Refused while loading: %s\n", world->FSpi.LoadRefusal().c_str());
    }
    const auto& plugins = world->FSpi.Plugins();
    std::printf("Plug-ins kept: %zu\n", plugins.size());
    for (const auto& plugin : plugins) {
        const std::string name = std::filesystem::path(plugin->path).filename().string();
        std::printf("  %s\n", name.c_str());
    }

    StringList pairs;
    world->FSpi.CollectMasks(pairs);
    std::printf("Masks and formats: %zu\n", pairs.size() / 2);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        std::printf("  %s\t%s\n", pairs[i].c_str(), pairs[i + 1].c_str());
    }
    std::printf("File masks: %s\n", world->FMasks.at(0).c_str());
    return cli::kExitOk;
}

}  // namespace

void AddPluginsCommand(CLI::App& app) {
    auto args = std::make_shared<PluginsArgs>();
    CLI::App* command = app.add_subcommand(
        "plugins",
        "Show the reading world of the home folder: built-in readers, or the Susie "
        "plug-ins named by its susieplg.cnf, with their file masks. --enable writes a "
        "susieplg.cnf naming the installed plug-ins (PREFIX/lib/zorvik/plugins), --disable "
        "removes it. Exit status: 0 done, 1 the settings file could not be changed, 2 usage "
        "error.");
    cli::AddHomeOption(*command, args->home);
    cli::AddPluginOptions(*command, args->plugins);
    auto* enable = command->add_flag(
        "--enable", args->enable,
        "Write susieplg.cnf in the home folder naming the installed plug-in folder");
    auto* disable = command->add_flag(
        "--disable", args->disable, "Remove susieplg.cnf from the home folder (built-in readers)");
    enable->excludes(disable);
    command
        ->add_option("--plugin-folder", args->pluginFolder,
                     "With --enable: the plug-in folder to name instead of the installed one")
        ->type_name("DIR")
        ->needs(enable);
    command->callback([args] {
        const int status = RunPlugins(*args);
        if (status != cli::kExitOk) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
