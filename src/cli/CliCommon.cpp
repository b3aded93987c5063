// SPDX-License-Identifier: MIT
#include "cli/CliCommon.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/HomeFolder.h"
#include "cli/CssColors.h"
#include "platform/AsciiCase.h"

namespace zorvik::cli {

namespace {

// Set by the first failed write and never cleared: PrintOut then writes nothing more, and
// VerbStatus learns of the loss through StdoutFailure.
bool stdoutFailed = false;
int stdoutErrno = 0;  // of the first failed write; 0 when the stream did not say

// A standard stream the caller closed (>&-) would be taken by the next file opened, and a line
// meant for standard output could land in a sheet being written. Each closed one gets /dev/null
// opened against its direction: the number stays taken and a write to it still fails.
void KeepStandardStreamsTaken() {
    // Goes upwards because open returns the lowest free number: with the lower streams taken it
    // lands on fd itself, and the dup2 branch is needed only when an earlier open failed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (null < 0) continue;
        if (null != fd) {
            dup2(null, fd);  // dup2 leaves close-on-exec off: the stream stays what it is
            close(null);
        } else {
            // The stream's own number was opened with O_CLOEXEC; clearing the flag lets child
            // processes inherit it like a normal stream.
            fcntl(fd, F_SETFD, 0);
        }
    }
}

// Must run right after the failing call, before anything else changes errno. Callers set errno to
// 0 beforehand, so that a stale value is not taken for the reason.
void NoteStdoutFailure() {
    if (stdoutFailed) return;
    stdoutFailed = true;
    stdoutErrno = errno;
}

std::string Who(CLI::App& app);

// Runs after the command, so that text still buffered by plain fprintf calls is flushed and
// counted too. With lost output, 0 and 3 become 1, while 2 and 130 stay.
int VerbStatus(int status, CLI::App& app) {
    const std::string lost = StdoutFailure();
    if (lost.empty()) return status;
    const std::string who = Who(app);
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", who.c_str(), lost.c_str());
    // A usage error or a signal says more about the run than the lost output.
    return status == kExitOk || status == kExitUnread ? kExitFailed : status;
}

// "zorvik-cli" and the verb being run, the prefix of the messages.
std::string Who(CLI::App& app) {
    // Without a filter CLI11 returns only the commands found on the command line, so the list is
    // empty when parsing failed before a verb.
    const auto verbs = app.get_subcommands();
    return verbs.empty() ? "zorvik-cli" : "zorvik-cli " + verbs[0]->get_name();
}

}  // namespace

int RunCli(CLI::App& app, int argc, char** argv) {
    // Has to come before parse: the command's callback runs inside it and may open files.
    KeepStandardStreamsTaken();
    signal(SIGPIPE, SIG_IGN);
    int status = kExitOk;
    try {
        // RuntimeError and Success both derive from ParseError, so their handlers come first;
        // otherwise --help or a command's own status would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        status = e.get_exit_code();  // a command's own status; it has said what went wrong
    } catch (const CLI::Success& e) {
        status = app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        const std::string who = Who(app);
        std::fprintf(stderr, "%s: %s (see %s --help)\n", who.c_str(), e.what(), who.c_str());
        status = kExitUsage;
    }
    return VerbStatus(status, app);
}

void ApplyValueRules(CLI::App& app) {
    const CLI::Validator nonEmpty(
        [](const std::string& value) {
            return value.empty() ? std::string("needs a value; an empty one is not allowed")
                                 : std::string();
        },
        "", "NonEmpty");
    // A filter that accepts everything yields the registered commands; without one CLI11 would
    // return only those already parsed. A command added after this call gets no rules.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        for (CLI::Option* option : command->get_options()) {
            // Positionals, flags (which take no value) and options taking several values keep
            // CLI11's own rules.
            if (!option->nonpositional() || option->get_items_expected_max() != 1) continue;
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            const std::string name = option->get_name();
            if (name == "--caption" || name == "--prefix") continue;
            option->check(nonEmpty);
        }
    }
}

bool PrintOut(const std::string& text) {
    if (stdoutFailed) return false;
    errno = 0;
    // Flushing on every call makes a full disk or a closed pipe show up here and not at some later
    // write.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        NoteStdoutFailure();
        return false;
    }
    return true;
}

std::string StdoutFailure() {
    errno = 0;
    // ferror also catches an earlier failed write made outside PrintOut; errno may then still be
    // 0, and the reason reads "write error".
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) NoteStdoutFailure();
    if (!stdoutFailed) return "";
    return stdoutErrno != 0 ? std::strerror(stdoutErrno) : "write error";
}

CLI::Option* AddHomeOption(CLI::App& command, std::string& home) {
    return command.add_option("--home", home,
                              "Home folder holding zorvik.cfg and susieplg.cnf (default: the "
                              "program's folder when it holds one of them, else "
                              "$XDG_CONFIG_HOME/zorvik)");
}

void AddPluginOptions(CLI::App& command, TPluginFlags& flags) {
    // Both flags store into the same int, 1 or -1; it stays 0 when neither is given, which
    // MakeStartup takes as no choice.
    command.add_flag("--plugins-in-process{1},--plugins-in-helper{-1}", flags.mode,
                     "Run the Susie plug-ins in this process as designed, or in sandboxed helper "
                     "processes (default: the settings file's choice, else the helpers)");
    command
        .add_option("--plugin-timeout", flags.timeoutSeconds,
                    "Seconds of CPU time a plug-in may use for one call in its helper before the "
                    "helper is stopped and the picture fails (default 10)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 3600));
    command
        .add_option("--max-picture-memory", flags.maxPictureMiB,
                    "Memory one picture's read may need at most (its pixels and the decoder's "
                    "buffers, worked out from the size its file declares); a picture that needs "
                    "more fails with the reason (default 1024)")
        ->type_name("MIB")
        ->check(CLI::Range(1, 1 << 20));
}

void AddNoConfigOption(CLI::App& command, TPluginFlags& flags) {
    command.add_flag("--no-config", flags.noConfig,
                     "Start from the designed defaults, not from the settings file zorvik.cfg "
                     "of the home folder");
}

std::unique_ptr<TStartup> MakeStartup(const std::string& explicitHome,
                                      const TPluginFlags& plugins) {
    const std::string program = ProgramFilePath(nullptr);
    // Built in place on the heap because TStartup can be neither copied nor moved. The setters
    // below must run before the settings are read or the reading world is opened.
    auto startup = std::make_unique<TStartup>(HomeFolder(program, explicitHome),
                                              DefaultOutputFolder(program, explicitHome));
    if (plugins.noConfig) startup->IgnoreSettingsFile();
    if (plugins.mode != 0) startup->FPluginsInProcess = plugins.mode > 0;
    // Widened to 64 bits before the shift: the highest value the option allows, 1 << 20 MiB, is
    // 2^40 bytes. The default of 1024 corresponds to 1073741824.
    if (plugins.maxPictureMiB > 0)
        startup->SetMaxPictureBytes(int64_t{plugins.maxPictureMiB} << 20);
    if (plugins.timeoutSeconds > 0) {
        // The current options are fetched, changed and put back, so that everything but the
        // timeout keeps its value.
        TSpiHostOptions host = startup->FSpi.Options();
        host.timeoutMs = plugins.timeoutSeconds * 1000;
        startup->FSpi.SetOptions(host);
    }
    return startup;
}

void OpenReadingWorld(TStartup& startup) {
    TSusieFrontEnd frontEnd;
    // Gives one line such as "zorvik-cli: warning: No valid Susie plugin (Bad Folder)". SetStatus
    // stays empty, which the start-up code checks before calling it.
    frontEnd.Warning = [](const std::string& text, const std::string& caption) {
        PrintError("", "warning: " + text + " (" + caption + ")");
    };
    startup.OpenReadingWorld(frontEnd);
}

namespace {

// Expects 3 or 6 digits without the '#', a length ParseColor has checked. from_chars takes no sign
// or 0x prefix here, and stopping before the end means a character that is no hex digit.
std::optional<uint32_t> HexRgb(std::string_view digits) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (digits.size() == 3) {  // #rgb: each digit doubled
        // "#4af" parses to 0x4AF, giving r 4, g 0xA, b 0xF; times 0x11 they become 0x44, 0xAA,
        // 0xFF.
        const uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
        return (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
    }
    return value;
}

// "rgb(r, g, b)", each 0..255, blanks allowed around the numbers.
std::optional<uint32_t> FunctionRgb(std::string_view text) {
    if (!text.starts_with("rgb(") || !text.ends_with(")")) return std::nullopt;
    text = text.substr(4, text.size() - 5);
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',');
        // A comma must follow the first two numbers and not the third: "1,2" fails in the second
        // round, "1,2,3,4" in the last.
        if ((comma == std::string_view::npos) != (i == 2)) return std::nullopt;
        std::string_view part = text.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 10);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value > 255) {
            return std::nullopt;
        }
        // Earlier channels move up a byte each round: 70, 130, 180 ends as 0x4682B4.
        rgb = rgb << 8 | value;
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return rgb;
}

}  // namespace

// The first characters choose the form. Three of the forms yield 0xRRGGBB and are converted at the
// end; the decimal form is already a TColor and returns early.
std::optional<TColor> ParseColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string lower = AsciiLower(text);
    std::optional<uint32_t> rgb;
    if (lower[0] == '#') {
        // Lengths count the '#'. Any other length leaves rgb empty and so ends as nullopt.
        if (lower.size() == 4 || lower.size() == 7) rgb = HexRgb(std::string_view(lower).substr(1));
    } else if (lower.starts_with("rgb(")) {
        rgb = FunctionRgb(lower);
    } else if ((lower[0] >= '0' && lower[0] <= '9') || lower[0] == '-') {
        // The settings file's decimal colour value: blue, green, red from the high byte down
        // (red in the low byte); negative values name system colours.
        int32_t value = 0;
        // A number beyond 32 signed bits or with trailing text is refused, as is a lone "-".
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    } else {
        rgb = CssColorRgb(lower);
    }
    if (!rgb) return std::nullopt;
    // Takes the channels from the high byte down, since TColor keeps red in the low byte: 0xFF8000
    // is passed as 255, 128, 0.
    return RGBColor(static_cast<uint8_t>(*rgb >> 16), static_cast<uint8_t>(*rgb >> 8),
                    static_cast<uint8_t>(*rgb));
}

std::string FormatColor(TColor color) {
    // Seven characters and the terminating zero fill it exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    return text;
}

void PrintError(const std::string& file, const std::string& reason) {
    if (file.empty()) {
        std::fprintf(stderr, "zorvik-cli: %s\n", reason.c_str());
    } else {
        std::fprintf(stderr, "zorvik-cli: %s: %s\n", file.c_str(), reason.c_str());
    }
}

}  // namespace zorvik::cli
