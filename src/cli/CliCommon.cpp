#include "cli/CliCommon.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "app/HomeFolder.h"

namespace zorvik::cli {

int RunCli(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();  // a command's own status; it has said what went wrong
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    return kExitOk;
}

CLI::Option* AddHomeOption(CLI::App& command, std::string& home) {
    return command.add_option("--home", home,
                              "Home folder holding zorvik.cfg and susieplg.cnf (default: the "
                              "program's folder when it holds one of them, else "
                              "$XDG_CONFIG_HOME/zorvik)");
}

std::unique_ptr<TStartup> MakeStartup(const std::string& explicitHome) {
    const std::string program = ProgramFilePath(nullptr);
    return std::make_unique<TStartup>(HomeFolder(program, explicitHome),
                                      DefaultOutputFolder(program, explicitHome));
}

void OpenReadingWorld(TStartup& startup) {
    TSusieFrontEnd frontEnd;
    frontEnd.Warning = [](const std::string& text, const std::string& caption) {
        PrintError("", "warning: " + text + " (" + caption + ")");
    };
    startup.OpenReadingWorld(frontEnd);
}

std::optional<TColor> ParseColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') {
        if (text.size() != 7) return std::nullopt;
        uint32_t rgb = 0;
        auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return RGBColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                        static_cast<uint8_t>(rgb));
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string FormatColor(TColor color) {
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
