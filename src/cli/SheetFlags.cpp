// SPDX-License-Identifier: MIT
#include "cli/SheetFlags.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "app/HomeFolder.h"
#include "app/Settings.h"
#include "cli/CliCommon.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"

namespace zorvik::cli {

namespace {

// Reads the whole text as a decimal integer. from_chars takes a minus sign but no plus, so one
// leading '+' is dropped first. The ptr == end test rejects trailing characters, as in "12px", and
// a number beyond long long fails through ec.
bool ToInt(std::string_view text, long long& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// "AxB" with optional blanks around the 'x'.
bool SplitPair(const std::string& text, long long& a, long long& b) {
    const std::string t = AsciiLower(text);
    // The text is cut at the first 'x', after lower-casing so that 'X' works too. In "8x6x2" the
    // second half is "6x2", which ToInt refuses.
    const size_t x = t.find('x');
    if (x == std::string::npos) return false;
    auto trim = [](std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    // a may already be set when b fails, so callers use the values only after a true result.
    return ToInt(trim(t.substr(0, x)), a) && ToInt(trim(t.substr(x + 1)), b);
}

}  // namespace

// Going through long long lets a value such as 3000000000 be read and then refused by the range
// test; after that test the cast to int loses nothing.
int ParseIntOrUsageError(const std::string& text, int min, int max, const std::string& what) {
    long long v = 0;
    if (!ToInt(text, v) || v < min || v > max) {
        throw UsageError(what + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + text + "\"");
    }
    return static_cast<int>(v);
}

void ParseSheetSize(const std::string& text, TSheetOptions& options) {
    long long w = 0, h = 0;
    if (!SplitPair(text, w, h)) {
        throw UsageError("--size must be WIDTHxHEIGHT in pixels, not \"" + text + "\"");
    }
    // A listed size is stored by its index and clears any custom size the settings left, since
    // both custom fields at 0 stand for no custom size.
    for (size_t i = 0; i < kSheetSizes.size(); ++i) {
        if (kSheetSizes[i].width == w && kSheetSizes[i].height == h) {
            options.sizeIndex = static_cast<int>(i);
            options.customWidth = 0;
            options.customHeight = 0;
            return;
        }
    }
    // CustomSheetSizeProblem returns a message, empty when the size is acceptable. It must run
    // before the casts, because w and h can still hold any long long here.
    const std::string problem = CustomSheetSizeProblem(w, h);
    if (!problem.empty()) throw UsageError("--size: " + problem);
    options.customWidth = static_cast<int>(w);
    options.customHeight = static_cast<int>(h);
}

TSheetFormat ParseSheetFormat(const std::string& text) {
    const std::string t = AsciiLower(text);
    if (t == "jpg" || t == "jpeg") return TSheetFormat::Jpeg;
    if (t == "png") return TSheetFormat::Png;
    throw UsageError("--format must be jpg or png, not \"" + text + "\"");
}

// divX and divY are written only once both numbers have passed, so a refused value leaves them
// alone. The message spells out 2 and 16 itself and has to be changed along with kMinDiv and
// kMaxDiv.
void ParseGrid(const std::string& text, int& divX, int& divY) {
    long long x = 0, y = 0;
    if (!SplitPair(text, x, y) || x < kMinDiv || x > kMaxDiv || y < kMinDiv || y > kMaxDiv) {
        throw UsageError("--grid must be COLUMNSxROWS, each from 2 to 16, not \"" + text + "\"");
    }
    divX = static_cast<int>(x);
    divY = static_cast<int>(y);
}

TColor ParseColorFlag(const std::string& text, const std::string& flag) {
    if (const std::optional<TColor> color = ParseColor(text)) return *color;
    throw UsageError(flag +
                     " takes #rgb, #rrggbb, rgb(r,g,b), a CSS colour name or a decimal "
                     "blue-green-red value, not \"" +
                     text + "\"");
}

// Cuts the text at its colons; the first part is the family, the rest may come in any order.
// "Arial:24:bold" gives Arial, 24 and bold: the name, then height 24, then the bold style. Fields
// without a part keep what font held, so bold and italic can be turned on here but not off.
void ParseFontSpec(const std::string& text, Font& font) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // Text without a colon gives one part, and empty text one empty part, so parts[0] always
    // exists.
    if (!parts[0].empty()) font.name = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string word = AsciiLower(parts[i]);
        if (word == "bold") {
            font.bold = true;
        } else if (word == "italic") {
            font.italic = true;
        } else {
            // Whatever is not a style word must be a size, so a misspelt "bld" or the empty part
            // after a trailing colon ends in a usage error about the font size. With two sizes the
            // last one wins.
            font.height = ParseIntOrUsageError(parts[i], 1, 1000, "the caption font size");
        }
    }
}

// The flags are bound to no variable; the Option pointers let Switch::Value count them after
// parsing. The command owns the options, so sw is usable only while the command lives.
void AddSwitch(CLI::App& command, const std::string& on, const std::string& off,
               const std::string& onHelp, const std::string& offHelp, Switch& sw) {
    sw.on = command.add_flag(on, onHelp);
    sw.off = command.add_flag(off, offHelp);
}

// A switch that was not registered has both pointers null and reads as not given, as --html does
// in a command without output flags. AddSwitch sets the two pointers together, which is why off is
// used here after testing only on.
std::optional<bool> Switch::Value() const {
    if (on != nullptr && on->count() > 0 && off->count() > 0) {
        throw UsageError(on->get_name() + " and " + off->get_name() + " cannot both be given");
    }
    if (on != nullptr && on->count() > 0) return true;
    if (off != nullptr && off->count() > 0) return false;
    return std::nullopt;
}

void TLookFlags::Register(CLI::App& command) {
    AddSwitch(command, "--auto-orient", "--no-auto-orient",
              "Turn photos upright by their Exif orientation (the default)",
              "Draw photos as stored, ignoring their Exif orientation", autoOrient_);
    AddSwitch(command, "--color-manage", "--no-color-manage",
              "Convert pictures with a colour profile to sRGB (the default)",
              "Ignore embedded colour profiles", colorManage_);
    AddSwitch(command, "--blend-alpha", "--no-blend-alpha",
              "Draw transparent areas over the background colour (the default)",
              "Ignore alpha channels: draw the colours stored under them", blendAlpha_);
}

void TLookFlags::Apply(TSheetOptions& options) const {
    if (const auto v = autoOrient_.Value()) options.autoOrient = *v;
    if (const auto v = colorManage_.Value()) options.colorManage = *v;
    if (const auto v = blendAlpha_.Value()) options.blendAlpha = *v;
}

// CLI11 writes into these members while it parses, so this object must stay at the same address
// from here until parsing is over. Numbers, sizes and colours are kept as text and converted in
// Options, where a bad one becomes a UsageError with its own message.
void TSheetFlags::Register(CLI::App& command, bool outputFlags) {
    AddHomeOption(command, home_)->type_name("DIR");
    AddNoConfigOption(command, plugins_);
    AddPluginOptions(command, plugins_);
    command
        .add_option("--size", size_,
                    "Sheet size WxH in pixels: 640x480, 800x600, 1024x768, 1200x900, 1280x960, "
                    "1600x1200, or any size from 320x240 to 16384x16384")
        ->type_name("WxH");
    command.add_option("--grid", grid_, "Columns and rows XxY, each 2..16")->type_name("XxY");
    command.add_option("--space", space_, "Spacing around each picture, 0..3")->type_name("N");
    AddSwitch(command, "--names", "--no-names", "Show file-name labels", "Hide file-name labels",
              names_);
    AddSwitch(command, "--elide-labels", "--no-elide-labels",
              "Shorten a label wider than its cell in the middle, keeping the extension (the "
              "default)",
              "Let a label wider than its cell run on over the next cells", elide_);
    AddSwitch(command, "--overlay-labels", "--no-overlay-labels",
              "Draw the file-name labels and the caption over the pictures, each picture fitted "
              "into its whole cell, as designed",
              "Keep a band under each picture for its label and a band of the sheet for the "
              "caption (the default)",
              overlay_);
    command
        .add_option("--background", background_,
                    "Sheet background COLOR: #rgb, #rrggbb, rgb(r,g,b), a CSS name or a decimal "
                    "blue-green-red value")
        ->type_name("COLOR");
    command.add_option("--label-background", labelBackground_, "Label background COLOR")
        ->type_name("COLOR");
    captionOption_ = command.add_option("--caption", caption_, "Caption TEXT drawn on every sheet")
                         ->type_name("TEXT");
    command
        .add_option("--caption-font", captionFont_, "Caption font FAMILY[:SIZE][:bold][:italic]")
        ->type_name("FONT");
    command.add_option("--caption-color", captionColor_, "Caption COLOR")->type_name("COLOR");
    command.add_option("--caption-position", captionPosition_, "Caption at the top or bottom")
        ->type_name("top|bottom");
    command
        .add_option("--list", list_,
                    "FILE with one picture name per line, taken whole (- reads standard input)")
        ->type_name("FILE");
    command
        .add_option("--list0", list0_,
                    "FILE with picture names separated by NUL bytes, as find -print0 writes "
                    "them (- reads standard input)")
        ->type_name("FILE");
    command
        .add_option("--sort", sort_,
                    "Order of the pictures taken from a folder: name (default), natural or mtime")
        ->type_name("name|natural|mtime");
    command.add_flag("--recursive,-r", recursive_,
                     "Take the pictures of a folder's sub-folders too, following symbolic links "
                     "to folders (each folder once)");
    command.add_flag("--hidden", hidden_,
                     "Take a folder's hidden entries too (names starting with '.'), which are "
                     "skipped otherwise");
    // The first flag of a pair is the one that reads as true: --smooth sets smooth, --nearest
    // clears it.
    AddSwitch(command, "--smooth", "--nearest",
              "Draw the pictures smoothly scaled (area averaging; the default)",
              "Draw the pictures by the nearest pixel, no smoothing", smooth_);
    look_.Register(command);
    command
        .add_option("--jobs", jobs_,
                    "Threads that read pictures ahead of the drawing, 1..256 (default: one per "
                    "core); the sheets are the same for any number")
        ->type_name("N");
    command
        .add_option("--memory", memory_,
                    "MiB the pictures read ahead may hold at once, 1..65536 (default 256)")
        ->type_name("MIB");
    // Without the output flags, prefixOption_ and the pointers in html_ and gray_ stay null and
    // the strings stay empty, so Options leaves those settings as they are.
    if (!outputFlags) return;
    prefixOption_ = command.add_option("--prefix", prefix_, "File-name prefix of the sheets")
                        ->type_name("TEXT");
    command.add_option("--out", out_, "Output folder")->type_name("DIR");
    AddSwitch(command, "--html", "--no-html", "Write an HTML page per sheet", "Write no HTML pages",
              html_);
    command
        .add_option("--format", format_,
                    "File format of the sheets: jpg (the default) or png (lossless, tagged sRGB)")
        ->type_name("jpg|png");
    command.add_option("--quality", quality_, "JPEG quality, 1..100")->type_name("N");
    AddSwitch(command, "--gray", "--color", "Write greyscale JPEG files", "Write colour JPEG files",
              gray_);
}

// Layers the values: the output folder of the start-up, then the settings file, then the flags. A
// flag given empty text counts as not given, apart from the caption and the prefix. Register must
// have run first, as captionOption_ is used without a null test.
TSheetOptions TSheetFlags::Options(TStartup& startup) const {
    TSheetOptions o;
    o.outputFolder = startup.OutputFolder();
    TSavedWindowState window;
    const std::string unread = startup.ReadSettings(o, window);
    if (!unread.empty()) PrintError("", "warning: " + unread);
    // Runs before the flags, so it touches the saved values only; the flags below refuse a bad
    // value rather than adjust it.
    o.Clamp();

    if (!size_.empty()) ParseSheetSize(size_, o);
    if (!grid_.empty()) ParseGrid(grid_, o.divX, o.divY);
    if (!space_.empty()) o.space = ParseIntOrUsageError(space_, kMinSpace, kMaxSpace, "--space");
    if (const auto v = names_.Value()) o.showFileName = *v;
    if (const auto v = elide_.Value()) o.elideLabels = *v;
    if (const auto v = overlay_.Value()) o.overlayLabels = *v;
    if (const auto v = smooth_.Value()) o.smooth = *v;
    look_.Apply(o);
    if (!jobs_.empty()) o.jobs = ParseIntOrUsageError(jobs_, 1, 256, "--jobs");
    if (!memory_.empty()) o.memoryMiB = ParseIntOrUsageError(memory_, 1, 65536, "--memory");
    if (!background_.empty()) o.backgroundColor = ParseColorFlag(background_, "--background");
    if (!labelBackground_.empty())
        o.nameBackColor = ParseColorFlag(labelBackground_, "--label-background");
    // Tested by count, not by text, so that an empty caption can replace one that came from the
    // settings.
    if (captionOption_->count() > 0) o.captionText = caption_;
    if (!captionFont_.empty()) ParseFontSpec(captionFont_, o.captionFont);
    if (!captionColor_.empty())
        o.captionFont.color = ParseColorFlag(captionColor_, "--caption-color");
    if (!captionPosition_.empty()) {
        const std::string p = AsciiLower(captionPosition_);
        if (p != "top" && p != "bottom") {
            throw UsageError("--caption-position must be top or bottom, not \"" + captionPosition_ +
                             "\"");
        }
        o.captionTop = p == "top";
    }
    if (prefixOption_ != nullptr && prefixOption_->count() > 0) o.prefix = prefix_;
    if (!out_.empty()) o.outputFolder = out_;
    if (const auto v = html_.Value()) o.makeHtml = *v;
    if (!quality_.empty())
        o.jpegQuality = ParseIntOrUsageError(quality_, kMinQuality, kMaxQuality, "--quality");
    if (const auto v = gray_.Value()) o.grayScale = *v;
    if (!format_.empty()) o.sheetFormat = ParseSheetFormat(format_);
    return o;
}

StringList TSheetFlags::Names(const StringList& positional) const {
    // Standard input can be read through only once, so the two lists cannot share it.
    if (!list_.empty() && list_ == "-" && list0_ == "-") {
        throw UsageError("--list - and --list0 - cannot both read standard input");
    }
    // The result is dropped: the call is here for its exception, so that a wrong --sort stops the
    // run before a list file is read.
    if (!sort_.empty()) ParseFolderOrder(sort_);
    StringList names = positional;
    // Names from --list come before those from --list0, whatever order the flags were typed in.
    // The NUL separator lets a name in the second list contain a newline.
    for (const auto& [file, separator] : {std::pair{&list_, '\n'}, std::pair{&list0_, '\0'}}) {
        if (file->empty()) continue;
        const StringList listed = ReadNameList(*file, separator);
        names.insert(names.end(), listed.begin(), listed.end());
    }
    return names;
}

TPictureArgs TSheetFlags::Pictures(const StringList& names, const TReadableNames& readable) const {
    TFolderWalk walk;
    // Parsed again here, since Names only checks it; without --sort folders are ordered by name.
    walk.order = sort_.empty() ? TFolderOrder::Name : ParseFolderOrder(sort_);
    walk.recursive = recursive_;
    walk.hidden = hidden_;
    return CollectPictures(names, readable, walk);
}

}  // namespace zorvik::cli
