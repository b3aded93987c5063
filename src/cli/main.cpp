// SPDX-License-Identifier: MIT
// zorvik-cli: contact sheets and picture diagnostics from the command line. Each verb lives in
// its own file and registers itself here with one Add<Verb>Command call.
#include <CLI/CLI.hpp>

#include <string>

#include "cli/CliCommon.h"
#include "platform/Licence.h"

namespace zorvik {
void AddDecodeCommand(CLI::App& app);
void AddMakeCommand(CLI::App& app);
void AddViewCommand(CLI::App& app);
void AddPluginsCommand(CLI::App& app);
}  // namespace zorvik

int main(int argc, char** argv) {
    CLI::App app{"Makes contact sheets of pictures and reads pictures as the sheet maker does.",
                 "zorvik-cli"};
    app.set_version_flag("--version",
                         std::string("zorvik-cli " ZORVIK_VERSION "\n") + zorvik::kLicenceNotice);
    app.require_subcommand(1);
    zorvik::AddDecodeCommand(app);
    zorvik::AddMakeCommand(app);
    zorvik::AddViewCommand(app);
    zorvik::AddPluginsCommand(app);
    zorvik::cli::ApplyValueRules(app);
    return zorvik::cli::RunCli(app, argc, argv);
}
