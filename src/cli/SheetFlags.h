// SPDX-License-Identifier: MIT
#pragma once
// The sheet options of `make` and `view`: they start from the settings file of the home folder
// and are changed by flags. Values are checked here so that a bad one is a usage error (exit 2)
// before anything is written.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/PictureArgs.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/StringList.h"
#include "sheets/SheetOptions.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zorvik::cli {

// "640x480" or "640 x 480" onto options: a size of the list selects its entry (no custom size),
// any other size within CustomSheetSizeProblem's bounds becomes the custom size. Throws
// UsageError.
void ParseSheetSize(const std::string& text, TSheetOptions& options);
// "jpg" (or "jpeg") or "png". Throws UsageError.
TSheetFormat ParseSheetFormat(const std::string& text);
// "8x6": columns and rows, each 2..16. Throws UsageError.
void ParseGrid(const std::string& text, int& divX, int& divY);
// ParseColor of CliCommon; throws UsageError naming the flag when malformed.
TColor ParseColorFlag(const std::string& text, const std::string& flag);
// "FAMILY[:SIZE][:bold][:italic]" onto font (an empty family keeps the font's own).
void ParseFontSpec(const std::string& text, Font& font);
// An integer in min..max, named in the message. Throws UsageError.
int ParseIntOrUsageError(const std::string& text, int min, int max, const std::string& what);

// A pair of flags that set an option on or off; giving both is a usage error.
struct Switch {
    CLI::Option* on = nullptr;
    CLI::Option* off = nullptr;
    std::optional<bool> Value() const;  // nullopt when neither was given
};
void AddSwitch(CLI::App& command, const std::string& on, const std::string& off,
               const std::string& onHelp, const std::string& offHelp, Switch& sw);

// How pictures are shown (upright, colour profiles, transparency): the flags of every command
// that reads pictures.
class TLookFlags {
public:
    void Register(CLI::App& command);
    // The options with the flags given applied. Throws UsageError.
    void Apply(TSheetOptions& options) const;

private:
    Switch autoOrient_, colorManage_, blendAlpha_;
};

class TSheetFlags {
public:
    // Adds --home, the appearance flags and the picture flags (--list, --list0, --sort,
    // --recursive); with outputFlags also --prefix, --out, --html/--no-html, --quality,
    // --gray/--color.
    void Register(CLI::App& command, bool outputFlags);
    // The settings file's options of startup's home folder (defaults when there is none) with
    // the flags applied.
    TSheetOptions Options(TStartup& startup) const;
    // The --home value as given (empty when not given).
    const std::string& HomeFlag() const { return home_; }
    // Where the plug-ins run (AddPluginOptions).
    const TPluginFlags& PluginFlags() const { return plugins_; }
    // The names on the command line, then those of --list and --list0 (unchecked). Throws
    // UsageError when a list file cannot be read or --sort is wrong.
    StringList Names(const StringList& positional) const;
    // The names checked and folders expanded (--sort, --recursive) against the names the reading
    // world reads.
    TPictureArgs Pictures(const StringList& names, const TReadableNames& readable) const;

private:
    std::string home_, size_, format_, grid_, space_, prefix_, out_, quality_, background_,
        labelBackground_, caption_, captionFont_, captionColor_, captionPosition_, list_, list0_,
        sort_, jobs_, memory_;
    bool recursive_ = false;
    bool hidden_ = false;
    TPluginFlags plugins_;
    Switch names_, elide_, overlay_, html_, gray_, smooth_;
    TLookFlags look_;
    CLI::Option* prefixOption_ = nullptr;
    CLI::Option* captionOption_ = nullptr;
};

}  // namespace zorvik::cli
