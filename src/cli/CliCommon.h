// SPDX-License-Identifier: MIT
#pragma once
// What every zorvik-cli command shares: exit statuses, the --home option, colour values on the
// command line and the form of error messages.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/Startup.h"
#include "platform/Color.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zorvik::cli {

// Exit statuses: 0 done, 1 the work failed (a sheet, an output file or standard output could
// not be written), 2 the command line was wrong (nothing written), 3 every output was written
// but some picture could not be read, 128 + the signal when `make` was stopped by SIGINT (130),
// SIGHUP (129) or SIGTERM (143). When several apply, the first of 2, the signal's, 1, 3 is the
// status. A command's callback ends with another status by throwing CLI::RuntimeError(status);
// RunCli turns CLI11's own parse errors into kExitUsage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnread = 3;

// A bad command line: the message is printed and the exit status is 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the command line and runs the chosen command; returns the exit status. Prints help
// and the version as asked, and CLI11's message for a usage error. SIGPIPE is ignored, so that
// a reader that goes away (| head -1) fails a write to standard output instead of killing the
// program in the middle of its work; a failed write to standard output is reported once at the
// end and makes the status 1 (unless a usage error or a signal decided it).
int RunCli(CLI::App& app, int argc, char** argv);

// The rules of every option that takes one value, set on every command of app once they are
// all added: given twice, the last one wins (defaults in a script, then overrides); an empty
// value is a usage error naming the option, except where an empty text means something
// (--caption "" for none, --prefix "" for names like -00000.jpg).
void ApplyValueRules(CLI::App& app);

// Writes text to standard output and flushes it. After a failed write nothing more is written
// (the program's work goes on); false then.
bool PrintOut(const std::string& text);

// Flushes standard output; the reason the output was lost, empty when all of it was written.
std::string StdoutFailure();

// Adds "--home DIR" to a command: the home folder holding zorvik.cfg and susieplg.cnf.
CLI::Option* AddHomeOption(CLI::App& command, std::string& home);

// Where the Susie plug-ins run, from the command line, and whether the settings file counts.
struct TPluginFlags {
    int mode = 0;            // > 0 in process, < 0 sandboxed helpers, 0 the settings file decides
    int timeoutSeconds = 0;  // CPU time per call in a helper; 0 the default (10 s)
    int maxPictureMiB = 0;   // memory one picture's read may need; 0 the default (1024)
    bool noConfig = false;   // --no-config: the designed defaults, zorvik.cfg not read
};

// Adds "--no-config": start from the designed defaults, not the settings file zorvik.cfg of the
// home folder (the reading world of susieplg.cnf still counts).
void AddNoConfigOption(CLI::App& command, TPluginFlags& flags);

// Adds "--plugins-in-process", "--plugins-in-helper", "--plugin-timeout SECONDS" and
// "--max-picture-memory MIB".
void AddPluginOptions(CLI::App& command, TPluginFlags& flags);

// The start-up of this run: the home folder is the --home value when given, else the folder the
// program's location selects (portable or installed); the plug-ins run as plugins asks, and the
// settings file is not read with plugins.noConfig. The reading world is not opened yet.
std::unique_ptr<TStartup> MakeStartup(const std::string& explicitHome,
                                      const TPluginFlags& plugins = {});

// Opens the reading world of startup; the "No valid Susie plugin" warning is printed to stderr,
// the status text is kept in startup.StatusText(), not printed.
void OpenReadingWorld(TStartup& startup);

// A colour as users write it: "#rgb", "#rrggbb", "rgb(r, g, b)" (0..255 each), a CSS colour
// name ("white", "steelblue"), letter case ignored; or a decimal colour value as the settings
// file stores it: blue-green-red, red in the low byte (16711680 is blue), negative values name
// system colours. nullopt when malformed.
std::optional<TColor> ParseColor(std::string_view text);

// A plain colour value (red low byte) as "#rrggbb" in lower case.
std::string FormatColor(TColor color);

// Prints "zorvik-cli: FILE: REASON" to stderr; "zorvik-cli: REASON" when file is empty.
void PrintError(const std::string& file, const std::string& reason);

}  // namespace zorvik::cli
