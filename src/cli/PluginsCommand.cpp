// zorvik-cli plugins: which reading world the home folder gives, the plug-in folder, the
// plug-ins kept and the masks they report.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/CliCommon.h"

namespace zorvik {

namespace {

struct PluginsArgs {
    std::string home;
};

void RunPlugins(const PluginsArgs& args) {
    const std::unique_ptr<TStartup> world = cli::MakeStartup(args.home);
    cli::OpenReadingWorld(*world);
    const std::string& home = world->Home();

    std::printf("World: %s\n", world->FSusieReady ? "Susie plug-ins" : "built-in readers");
    std::printf("Home folder: %s\n", home.c_str());
    std::printf("Plug-in folder: %s\n",
                world->FPluginFolder.empty() ? "(none)" : world->FPluginFolder.c_str());
    if (!world->StatusText().empty()) std::printf("Status: %s\n", world->StatusText().c_str());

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
}

}  // namespace

void AddPluginsCommand(CLI::App& app) {
    auto args = std::make_shared<PluginsArgs>();
    CLI::App* command = app.add_subcommand(
        "plugins",
        "Show the reading world of the home folder: built-in readers, or the Susie "
        "plug-ins named by its susieplg.cnf, with their file masks");
    cli::AddHomeOption(*command, args->home);
    command->callback([args] { RunPlugins(*args); });
}

}  // namespace zorvik
