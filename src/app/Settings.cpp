// SPDX-License-Identifier: MIT
#include "app/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/Font.h"
#include "platform/SafeFileWriter.h"

namespace zorvik {

namespace {

constexpr int kSettingsLineCount = 19;
constexpr int kQualityFloor = 25;  // a saved quality below this is read back as this
constexpr const char* kEndMarker = "Config End";
constexpr std::string_view kSmoothKey = "smooth";
constexpr std::string_view kPluginsInProcessKey = "plugins-in-process";
constexpr std::string_view kAutoOrientKey = "autoorient";
constexpr std::string_view kColorManageKey = "colormanage";
constexpr std::string_view kBlendAlphaKey = "blendalpha";
constexpr std::string_view kElideLabelsKey = "elidelabels";
constexpr std::string_view kOverlayLabelsKey = "overlaylabels";
constexpr std::string_view kWindowSizeKey = "windowsize";
// A saved window size beyond this is not a window's.
constexpr int kMaxWindowSide = 1 << 15;
constexpr std::string_view kThumbnailKey = "thumbnail";
// The caption: text, font (family, pixel height, style), colour and position.
constexpr std::string_view kCaptionKey = "caption";
constexpr std::string_view kCaptionFontKey = "captionfont";
constexpr std::string_view kCaptionSizeKey = "captionsize";
constexpr std::string_view kCaptionBoldKey = "captionbold";
constexpr std::string_view kCaptionItalicKey = "captionitalic";
constexpr std::string_view kCaptionUnderlineKey = "captionunderline";
constexpr std::string_view kCaptionStrikeOutKey = "captionstrikeout";
constexpr std::string_view kCaptionColorKey = "captioncolor";
constexpr std::string_view kCaptionPositionKey = "captionposition";
constexpr int kMinCaptionSize = 1;
constexpr int kMaxCaptionSize = 1000;
constexpr std::string_view kWidthKey = "width";
constexpr std::string_view kHeightKey = "height";
constexpr std::string_view kFormatKey = "format";

// A signed decimal integer, blanks around it allowed; 0 for anything else, as for a number
// line that holds text or a number too large for 32 bits.
int ParseIntOrZero(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return value;
}

// "WxH", each side 1..kMaxWindowSide; anything else leaves the size as it is.
void ParseWindowSize(std::string_view text, TSavedWindowState& window) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return;
    const int w = ParseIntOrZero(text.substr(0, x));
    const int h = ParseIntOrZero(text.substr(x + 1));
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) return;
    window.windowWidth = w;
    window.windowHeight = h;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// A line break inside a text value would shift every later line; the value is cut there.
std::string OneLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// The file a name stands for: the name itself, or a symbolic link's target, followed link by
// link. Empty for a loop of links or a link that cannot be read.
std::string LinkTarget(const std::string& fileName) {
    constexpr int kMaxLinks = 40;  // as the kernel follows them
    std::filesystem::path path = fileName;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path.string();
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec) return "";
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return "";
}

// True when a file is there that is not ours to replace: one LoadSettings would not have read,
// or, through a link, a file of another user.
bool NotOurs(const std::string& fileName) {
    struct stat st {};
    if (stat(fileName.c_str(), &st) != 0) return errno != ENOENT;
    return !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxSettingsBytes ||
           access(fileName.c_str(), R_OK) != 0 || st.st_uid != geteuid();
}

std::string KeyLine(std::string_view key, const std::string& value) {
    return std::string(key) + "=" + value;
}

// The caption's lines, each only where it differs from the default.
void AddCaptionLines(const TSheetOptions& options, StringList& lines) {
    const Font standard = DefaultCaptionFont();
    const Font& font = options.captionFont;
    const std::string text = OneLine(options.captionText);
    if (!text.empty()) lines.push_back(KeyLine(kCaptionKey, text));
    const std::string family = OneLine(font.name);
    if (family != standard.name && !family.empty())
        lines.push_back(KeyLine(kCaptionFontKey, family));
    if (font.height != standard.height)
        lines.push_back(KeyLine(kCaptionSizeKey, std::to_string(font.height)));
    const std::pair<std::string_view, bool> styles[] = {
        {kCaptionBoldKey, font.bold},
        {kCaptionItalicKey, font.italic},
        {kCaptionUnderlineKey, font.underline},
        {kCaptionStrikeOutKey, font.strikeOut},
    };
    for (const auto& [key, on] : styles) {
        if (on) lines.push_back(KeyLine(key, "1"));
    }
    if (font.color != standard.color)
        lines.push_back(KeyLine(kCaptionColorKey, std::to_string(font.color)));
    if (!options.captionTop) lines.push_back(KeyLine(kCaptionPositionKey, "bottom"));
}

// A caption line onto options; false when key is not one of them.
bool ApplyCaptionLine(std::string_view key, std::string_view value, TSheetOptions& options) {
    Font& font = options.captionFont;
    if (key == kCaptionKey) {
        options.captionText = value;
    } else if (key == kCaptionFontKey) {
        if (!value.empty()) font.name = value;
    } else if (key == kCaptionSizeKey) {
        font.height = std::clamp(ParseIntOrZero(value), kMinCaptionSize, kMaxCaptionSize);
    } else if (key == kCaptionBoldKey) {
        font.bold = ParseIntOrZero(value) != 0;
    } else if (key == kCaptionItalicKey) {
        font.italic = ParseIntOrZero(value) != 0;
    } else if (key == kCaptionUnderlineKey) {
        font.underline = ParseIntOrZero(value) != 0;
    } else if (key == kCaptionStrikeOutKey) {
        font.strikeOut = ParseIntOrZero(value) != 0;
    } else if (key == kCaptionColorKey) {
        font.color = ParseIntOrZero(value);
    } else if (key == kCaptionPositionKey) {
        options.captionTop = value != "bottom";
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string SettingsFileName(const std::string& homeFolder) {
    return homeFolder + kSettingsFileName;
}

StringList SettingsLines(const TSheetOptions& options, const TSavedWindowState& window) {
    StringList lines;
    lines.reserve(kSettingsLineCount);
    lines.push_back(std::to_string(window.top));
    lines.push_back(std::to_string(window.left));
    lines.push_back(std::to_string(window.width));
    lines.push_back(std::to_string(window.height));
    lines.push_back(OneLine(options.prefix));
    lines.push_back(OneLine(options.outputFolder));
    lines.push_back(std::to_string(options.sizeIndex));
    lines.push_back(std::to_string(options.divX));
    lines.push_back(std::to_string(options.divY));
    lines.push_back(Flag(options.showFileName));
    lines.push_back(std::to_string(options.space));
    lines.push_back(Flag(options.autoPrefix));
    lines.push_back(std::to_string(options.jpegQuality));
    lines.push_back(Flag(options.grayScale));
    lines.push_back(OneLine(window.pictureFolder));
    lines.push_back(std::to_string(options.nameBackColor));
    lines.push_back(std::to_string(options.backgroundColor));
    lines.push_back(Flag(options.makeHtml));
    lines.push_back(kEndMarker);
    // Options beyond the nineteen lines follow the marker as key=value, written only when they
    // differ from their default, so a file of default options is the designed file.
    if (!options.smooth) lines.push_back(std::string(kSmoothKey) + "=0");
    if (options.pluginsInProcess) lines.push_back(std::string(kPluginsInProcessKey) + "=1");
    if (!options.autoOrient) lines.push_back(std::string(kAutoOrientKey) + "=0");
    if (!options.colorManage) lines.push_back(std::string(kColorManageKey) + "=0");
    if (!options.blendAlpha) lines.push_back(std::string(kBlendAlphaKey) + "=0");
    if (!options.elideLabels) lines.push_back(std::string(kElideLabelsKey) + "=0");
    if (options.overlayLabels) lines.push_back(std::string(kOverlayLabelsKey) + "=1");
    if (window.windowWidth > 0 && window.windowHeight > 0) {
        lines.push_back(std::string(kWindowSizeKey) + "=" + std::to_string(window.windowWidth) +
                        "x" + std::to_string(window.windowHeight));
    }
    if (!window.thumbnailWindow) lines.push_back(std::string(kThumbnailKey) + "=0");
    AddCaptionLines(options, lines);
    // A size outside the list: line 6 keeps the list's entry for readers that know no other.
    if (options.HasCustomSize()) {
        lines.push_back(std::string(kWidthKey) + "=" + std::to_string(options.customWidth));
        lines.push_back(std::string(kHeightKey) + "=" + std::to_string(options.customHeight));
    }
    if (options.sheetFormat == TSheetFormat::Png) lines.push_back(std::string(kFormatKey) + "=png");
    return lines;
}

void ApplySettingsLines(const StringList& lines, TSheetOptions& options,
                        TSavedWindowState& window) {
    // Lines are applied in order; the first missing line ends the reading and everything after
    // it keeps its value.
    const size_t count = lines.size();
    const auto number = [&](size_t i) { return ParseIntOrZero(lines[i]); };

    if (count == 0) return;
    window.top = number(0);
    if (count <= 1) return;
    window.left = number(1);
    // Lines 2 and 3 (the window's size) are not read.
    if (count <= 4) return;
    options.prefix = lines[4];
    if (count <= 5) return;
    options.outputFolder = lines[5];
    if (count <= 6) return;
    const int sizeIndex = number(6);
    // An index the size list does not hold would leave no size selected; keep the first entry.
    const bool sizeInRange = sizeIndex >= 0 && sizeIndex < static_cast<int>(kSheetSizes.size());
    options.sizeIndex = sizeInRange ? sizeIndex : 0;
    if (count <= 7) return;
    options.divX = std::clamp(number(7), kMinDiv, kMaxDiv);
    if (count <= 8) return;
    options.divY = std::clamp(number(8), kMinDiv, kMaxDiv);
    if (count <= 9) return;
    options.showFileName = number(9) != 0;
    if (count <= 10) return;
    options.space = std::clamp(number(10), kMinSpace, kMaxSpace);
    if (count <= 11) return;
    options.autoPrefix = number(11) != 0;
    if (count <= 12) return;
    options.jpegQuality = std::max(std::clamp(number(12), kMinQuality, kMaxQuality), kQualityFloor);
    if (count <= 13) return;
    options.grayScale = number(13) != 0;
    if (count <= 14) return;
    window.pictureFolder = lines[14];
    if (count <= 15) return;
    options.nameBackColor = number(15);
    if (count <= 16) return;
    options.backgroundColor = number(16);
    // A file of 18 lines ends with its marker at index 17, which is not the HTML flag.
    if (count <= 18) return;
    options.makeHtml = number(17) != 0;
    // key=value lines after the marker; unknown keys are left for newer versions.
    int width = 0, height = 0;
    for (size_t i = kSettingsLineCount; i < count; ++i) {
        const std::string_view line = lines[i];
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        if (key == kWindowSizeKey) {
            ParseWindowSize(line.substr(equals + 1), window);
            continue;
        }
        if (ApplyCaptionLine(key, line.substr(equals + 1), options)) continue;
        const bool on = ParseIntOrZero(line.substr(equals + 1)) != 0;
        if (key == kSmoothKey) options.smooth = on;
        if (key == kPluginsInProcessKey) options.pluginsInProcess = on;
        if (key == kAutoOrientKey) options.autoOrient = on;
        if (key == kColorManageKey) options.colorManage = on;
        if (key == kBlendAlphaKey) options.blendAlpha = on;
        if (key == kElideLabelsKey) options.elideLabels = on;
        if (key == kOverlayLabelsKey) options.overlayLabels = on;
        if (key == kThumbnailKey) window.thumbnailWindow = on;
        if (key == kWidthKey) width = ParseIntOrZero(line.substr(equals + 1));
        if (key == kHeightKey) height = ParseIntOrZero(line.substr(equals + 1));
        if (key == kFormatKey) {
            const std::string_view value = line.substr(equals + 1);
            options.sheetFormat = value == "png" ? TSheetFormat::Png : TSheetFormat::Jpeg;
        }
    }
    // A custom size needs both lines and a size a sheet can have; else the list's entry holds.
    const bool customOk = CustomSheetSizeProblem(width, height).empty();
    options.customWidth = customOk ? width : 0;
    options.customHeight = customOk ? height : 0;
}

StringList ReadSettingsLines(const std::string& homeFolder, std::string* problem) {
    const std::string fileName = SettingsFileName(homeFolder);
    if (problem != nullptr) problem->clear();
    try {
        return LoadStringsFromFile(fileName, kMaxSettingsBytes);
    } catch (const std::exception& e) {
        // No file (the first run) keeps every default quietly; a file that is there but cannot be
        // read keeps them too, and is reported, so that its loss is not a surprise.
        struct stat st {};
        if (stat(fileName.c_str(), &st) != 0 && errno == ENOENT) return {};
        if (problem != nullptr) {
            try {
                *problem = std::string(e.what()) +
                           "; the settings were not read and the file is left as it is";
            } catch (...) {
            }
        }
    } catch (...) {
    }
    return {};
}

std::string LoadSettings(const std::string& homeFolder, TSheetOptions& options,
                         TSavedWindowState& window) {
    std::string problem;
    ApplySettingsLines(ReadSettingsLines(homeFolder, &problem), options, window);
    return problem;
}

bool SaveSettings(const std::string& homeFolder, const TSheetOptions& options,
                  const TSavedWindowState& window) {
    try {
        const std::string target = LinkTarget(SettingsFileName(homeFolder));
        if (target.empty() || NotOurs(target)) return false;
        const std::string text = JoinLines(SettingsLines(options, window));
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        return WriteFileReplacing(target, std::span<const uint8_t>(bytes, text.size()));
    } catch (const std::exception&) {
        return false;  // out of memory while building the text: nothing written
    }
}

}  // namespace zorvik
