#pragma once
// What every zorvik-cli command shares: exit statuses, the --home option, colour values on the
// command line and the form of error messages.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Startup.h"
#include "platform/Color.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zorvik::cli {

// Exit statuses: 0 done, 1 the work failed (a file could not be read or written), 2 the command
// line was wrong. A command's callback ends with another status by throwing
// CLI::RuntimeError(status); RunCli turns CLI11's own parse errors into kExitUsage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Parses the command line and runs the chosen command; returns the exit status. Prints help
// and the version as asked, and CLI11's message for a usage error.
int RunCli(CLI::App& app, int argc, char** argv);

// Adds "--home DIR" to a command: the home folder holding zorvik.cfg and susieplg.cnf.
CLI::Option* AddHomeOption(CLI::App& command, std::string& home);

// The start-up of this run: the home folder is the --home value when given, else the folder the
// program's location selects (portable or installed). The reading world is not opened yet.
std::unique_ptr<TStartup> MakeStartup(const std::string& explicitHome);

// Opens the reading world of startup; the "No valid Susie plugin" warning is printed to stderr,
// the status text is kept in startup.StatusText(), not printed.
void OpenReadingWorld(TStartup& startup);

// "#rrggbb" (hex digits in either case) or a decimal colour value as the settings file stores
// it (red in the low byte; negative values name system colours). nullopt when malformed.
std::optional<TColor> ParseColor(std::string_view text);

// A plain colour value (red low byte) as "#rrggbb" in lower case.
std::string FormatColor(TColor color);

// Prints "zorvik-cli: FILE: REASON" to stderr; "zorvik-cli: REASON" when file is empty.
void PrintError(const std::string& file, const std::string& reason);

}  // namespace zorvik::cli
