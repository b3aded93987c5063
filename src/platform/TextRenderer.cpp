// SPDX-License-Identifier: MIT
#include "platform/TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/BidiText.h"
#include "platform/Utf8.h"

namespace zorvik {

namespace {

// Font heights outside this range are clamped: no glyph may grow without bound.
constexpr int kMinPixelHeight = 1;
constexpr int kMaxPixelHeight = 512;
// Rendered glyphs kept per face before the cache starts over.
constexpr size_t kMaxCachedGlyphs = 4096;
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    // width * height grey values (drawn in the text colour), or, for a colour glyph, width *
    // height pixels of blue, green, red and alpha, the colours premultiplied by alpha.
    std::vector<uint8_t> coverage;
    bool color = false;
};

// One face file opened at one pixel size, with its shaping font and rendered glyphs.
struct LoadedFace {
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    bool embolden = false;
    bool oblique = false;
    // A face of bitmap strikes only (colour emoji) comes in a few fixed sizes: its glyphs and
    // metrics are scaled by this from the strike taken to the asked size.
    double scale = 1.0;
    bool color = false;  // glyphs in colour (bitmap strikes or colour layers)
    int ascent = 0;
    int descent = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;

    LoadedFace() = default;
    LoadedFace(const LoadedFace&) = delete;
    LoadedFace& operator=(const LoadedFace&) = delete;
    ~LoadedFace() {
        if (hbFont) hb_font_destroy(hbFont);
        if (face) FT_Done_Face(face);
    }
};

// One candidate of a font's fallback list, as fontconfig sorted it.
struct FaceEntry {
    std::string file;
    std::string family;  // fontconfig's first family name of the face
    int index = 0;
    FcCharSet* charset = nullptr;  // owned (a copy)
    bool embolden = false;
    bool oblique = false;
    LoadedFace* loaded = nullptr;  // opened on first use
    bool failed = false;           // FreeType could not open it
};

struct ResolvedFont {
    int pixelHeight = 11;
    std::vector<FaceEntry> entries;  // best match first

    ResolvedFont() = default;
    ResolvedFont(const ResolvedFont&) = delete;
    ResolvedFont& operator=(const ResolvedFont&) = delete;
    ~ResolvedFont() {
        for (FaceEntry& e : entries)
            if (e.charset) FcCharSetDestroy(e.charset);
    }
};

struct PlacedGlyph {
    LoadedFace* face = nullptr;
    uint32_t glyphId = 0;
    uint32_t cluster = 0;  // byte offset in the text of the character the glyph draws
    int64_t x = 0;         // 26.6 pixels from the start of the text
    int64_t y = 0;         // 26.6 pixels above the baseline
};

struct Layout {
    std::vector<PlacedGlyph> glyphs;
    int64_t advance = 0;  // 26.6
    int ascent = 0;
    int descent = 0;
};

int RoundPixels(int64_t v26_6) {
    // Floor division so that negative offsets round the same way as positive ones.
    const int64_t shifted = v26_6 + 32;
    return static_cast<int>(shifted >= 0 ? shifted / 64 : -((-shifted + 63) / 64));
}

// The old pixels first..last that one new pixel covers along an axis when count old pixels
// become drawCount new ones, the first and last weighed by the part of them covered.
struct CoveredSpan {
    int first = 0;
    int last = 0;
    double firstWeight = 1.0;
    double lastWeight = 1.0;

    double Weight(int i) const {
        if (i == first) return firstWeight;
        return i == last ? lastWeight : 1.0;
    }
};

std::vector<CoveredSpan> CoveredSpans(int count, int drawCount) {
    std::vector<CoveredSpan> spans(static_cast<size_t>(drawCount));
    const double step = static_cast<double>(count) / drawCount;
    for (int d = 0; d < drawCount; ++d) {
        const double from = d * step;
        const double to = std::min((d + 1) * step, static_cast<double>(count));
        CoveredSpan& s = spans[static_cast<size_t>(d)];
        s.first = std::min(static_cast<int>(from), count - 1);
        s.last = std::clamp(static_cast<int>(std::ceil(to)) - 1, s.first, count - 1);
        s.firstWeight = std::min(to, s.first + 1.0) - from;
        s.lastWeight = s.last == s.first ? s.firstWeight : to - s.last;
    }
    return spans;
}

// Families that the Windows world names and a Linux desktop lacks, mapped to what fontconfig
// usually has. A gothic face is a sans-serif one; the Japanese language tag makes fontconfig
// prefer a face that holds Japanese glyphs.
struct FamilyPlan {
    std::vector<std::string> families;
    bool japanese = false;
};

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

FamilyPlan PlanFamilies(const std::string& name) {
    FamilyPlan plan;
    const std::string lower = AsciiLower(name);
    if (!name.empty()) plan.families.push_back(name);
    const bool gothic = Contains(name, "ゴシック") || Contains(lower, "gothic");
    const bool mincho = Contains(name, "明朝") || Contains(lower, "mincho");
    if (gothic || mincho) {
        plan.japanese = true;
        // Proportional ("P") faces first when the name asks for one.
        const bool proportional =
            Contains(name, "Ｐ") || Contains(lower, "pgothic") || Contains(lower, "pmincho");
        if (gothic) {
            if (proportional) plan.families.push_back("IPAPGothic");
            plan.families.push_back("IPAGothic");
            plan.families.push_back("sans-serif");
        } else {
            if (proportional) plan.families.push_back("IPAPMincho");
            plan.families.push_back("IPAMincho");
            plan.families.push_back("serif");
        }
    }
    if (plan.families.empty()) plan.families.push_back("sans-serif");
    return plan;
}

class TextEngine {
public:
    TextEngine() {
        FcInit();
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~TextEngine() {
        fonts_.clear();
        faces_.clear();
        if (library_) FT_Done_FreeType(library_);
    }
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    std::mutex& Mutex() { return mutex_; }

    ResolvedFont& Resolve(const Font& font) {
        const int height = std::clamp(font.height, kMinPixelHeight, kMaxPixelHeight);
        auto key = std::make_tuple(font.name, height, font.bold, font.italic);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return *it->second;
        auto resolved = std::make_unique<ResolvedFont>();
        resolved->pixelHeight = height;
        FillEntries(*resolved, font, height);
        return *fonts_.emplace(std::move(key), std::move(resolved)).first->second;
    }

    // The face that draws code point c: the first candidate holding it, else the first usable
    // one (which then shows its missing-glyph box).
    LoadedFace* FaceFor(ResolvedFont& font, char32_t c) {
        for (FaceEntry& e : font.entries) {
            if (!e.charset || !FcCharSetHasChar(e.charset, static_cast<FcChar32>(c))) continue;
            if (LoadedFace* face = Open(e, font.pixelHeight)) return face;
        }
        return PrimaryFace(font);
    }

    LoadedFace* PrimaryFace(ResolvedFont& font) {
        for (FaceEntry& e : font.entries)
            if (LoadedFace* face = Open(e, font.pixelHeight)) return face;
        return nullptr;
    }

    const Glyph& RenderGlyph(LoadedFace& face, uint32_t glyphId) {
        auto it = face.glyphs.find(glyphId);
        if (it != face.glyphs.end()) return it->second;
        if (face.glyphs.size() >= kMaxCachedGlyphs) face.glyphs.clear();
        Glyph glyph;
        FT_Face ft = face.face;
        if (FT_Load_Glyph(ft, glyphId, face.color ? kLoadFlags | FT_LOAD_COLOR : kLoadFlags) == 0) {
            FT_GlyphSlot slot = ft->glyph;
            if (face.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
                FT_Outline_Embolden(&slot->outline,
                                    std::max<FT_Pos>(ft->size->metrics.y_ppem * 64 / 24, 32));
            if (slot->format == FT_GLYPH_FORMAT_BITMAP ||
                FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0)
                CopyBitmap(slot, glyph);
            if (face.scale != 1.0) ScaleGlyph(glyph, face.scale);
        }
        return face.glyphs.emplace(glyphId, std::move(glyph)).first->second;
    }

private:
    static void CopyBitmap(FT_GlyphSlot slot, Glyph& glyph) {
        const FT_Bitmap& bm = slot->bitmap;
        const bool color = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO && !color)
            return;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bm.width);
        glyph.height = static_cast<int>(bm.rows);
        glyph.color = color;
        const size_t channels = color ? 4 : 1;
        const size_t rowBytes = static_cast<size_t>(glyph.width) * channels;
        glyph.coverage.assign(rowBytes * static_cast<size_t>(glyph.height), 0);
        for (int y = 0; y < glyph.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* out = glyph.coverage.data() + static_cast<size_t>(y) * rowBytes;
            if (color) {
                std::copy(row, row + rowBytes, out);
                continue;
            }
            for (int x = 0; x < glyph.width; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                    out[x] = static_cast<uint8_t>(row[x] * 255 / grays);
                } else {
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                }
            }
        }
    }

    // A strike's glyph brought to the asked size: each new pixel averages the old pixels it
    // covers, the ones at its edges weighed by the part covered, so a large emoji picture
    // shrinks without aliasing.
    static void ScaleGlyph(Glyph& glyph, double scale) {
        const int sw = glyph.width;
        const int sh = glyph.height;
        glyph.left = static_cast<int>(std::lround(glyph.left * scale));
        glyph.top = static_cast<int>(std::lround(glyph.top * scale));
        if (sw <= 0 || sh <= 0) return;
        const int dw = std::max(1, static_cast<int>(std::lround(sw * scale)));
        const int dh = std::max(1, static_cast<int>(std::lround(sh * scale)));
        const size_t channels = glyph.color ? 4 : 1;
        const std::vector<CoveredSpan> xs = CoveredSpans(sw, dw);
        const std::vector<CoveredSpan> ys = CoveredSpans(sh, dh);
        const double area = static_cast<double>(sw) / dw * sh / dh;
        std::vector<uint8_t> out(static_cast<size_t>(dw) * static_cast<size_t>(dh) * channels);
        double sum[4];
        for (int dy = 0; dy < dh; ++dy) {
            const CoveredSpan& sy = ys[static_cast<size_t>(dy)];
            for (int dx = 0; dx < dw; ++dx) {
                const CoveredSpan& sx = xs[static_cast<size_t>(dx)];
                std::fill(sum, sum + channels, 0.0);
                for (int y = sy.first; y <= sy.last; ++y) {
                    const uint8_t* row = glyph.coverage.data() + static_cast<size_t>(y) *
                                                                     static_cast<size_t>(sw) *
                                                                     channels;
                    for (int x = sx.first; x <= sx.last; ++x) {
                        const double w = sy.Weight(y) * sx.Weight(x);
                        for (size_t c = 0; c < channels; ++c)
                            sum[c] += w * row[static_cast<size_t>(x) * channels + c];
                    }
                }
                uint8_t* d = &out[(static_cast<size_t>(dy) * static_cast<size_t>(dw) +
                                   static_cast<size_t>(dx)) *
                                  channels];
                for (size_t c = 0; c < channels; ++c)
                    d[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c] / area), 0L, 255L));
            }
        }
        glyph.width = dw;
        glyph.height = dh;
        glyph.coverage = std::move(out);
    }

    void FillEntries(ResolvedFont& resolved, const Font& font, int height) {
        const FamilyPlan plan = PlanFamilies(font.name);
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return;
        for (const std::string& family : plan.families)
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, static_cast<double>(height));
        FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        if (plan.japanese)
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* candidate = set->fonts[i];
                FcChar8* file = nullptr;
                if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch || !file)
                    continue;
                FaceEntry entry;
                entry.file = reinterpret_cast<const char*>(file);
                FcChar8* family = nullptr;
                if (FcPatternGetString(candidate, FC_FAMILY, 0, &family) == FcResultMatch && family)
                    entry.family = reinterpret_cast<const char*>(family);
                int index = 0;
                if (FcPatternGetInteger(candidate, FC_INDEX, 0, &index) == FcResultMatch)
                    entry.index = index;
                FcCharSet* charset = nullptr;
                if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) == FcResultMatch &&
                    charset)
                    entry.charset = FcCharSetCopy(charset);
                // A face without the asked-for weight or slant gets it drawn synthetically.
                int weight = FC_WEIGHT_REGULAR;
                FcPatternGetInteger(candidate, FC_WEIGHT, 0, &weight);
                int slant = FC_SLANT_ROMAN;
                FcPatternGetInteger(candidate, FC_SLANT, 0, &slant);
                entry.embolden = font.bold && weight < FC_WEIGHT_DEMIBOLD;
                entry.oblique = font.italic && slant == FC_SLANT_ROMAN;
                resolved.entries.push_back(std::move(entry));
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pattern);
    }

    LoadedFace* Open(FaceEntry& entry, int pixelHeight) {
        if (entry.loaded) return entry.loaded;
        if (entry.failed || !library_) return nullptr;
        auto key =
            std::make_tuple(entry.file, entry.index, pixelHeight, entry.embolden, entry.oblique);
        auto it = faces_.find(key);
        if (it != faces_.end()) return entry.loaded = it->second.get();
        auto face = std::make_unique<LoadedFace>();
        if (FT_New_Face(library_, entry.file.c_str(), entry.index, &face->face) != 0) {
            face->face = nullptr;
            entry.failed = true;
            return nullptr;
        }
        if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0 &&
            face->face->num_fixed_sizes > 0) {
            // A bitmap-only face: take its smallest strike at least as large as asked (else its
            // largest), whose glyphs are then scaled down to the asked size.
            const FT_Bitmap_Size* sizes = face->face->available_sizes;
            const FT_Pos asked = FT_Pos{pixelHeight} * 64;
            int best = 0;
            for (int i = 1; i < face->face->num_fixed_sizes; ++i) {
                const bool bestBigEnough = sizes[best].y_ppem >= asked;
                const bool bigEnough = sizes[i].y_ppem >= asked;
                if (bigEnough ? !bestBigEnough || sizes[i].y_ppem < sizes[best].y_ppem
                              : !bestBigEnough && sizes[i].y_ppem > sizes[best].y_ppem)
                    best = i;
            }
            if (FT_Select_Size(face->face, best) == 0 && face->face->size->metrics.y_ppem > 0)
                face->scale = static_cast<double>(pixelHeight) / face->face->size->metrics.y_ppem;
        }
        face->color = FT_HAS_COLOR(face->face);
        face->embolden = entry.embolden;
        face->oblique = entry.oblique;
        if (entry.oblique) {
            FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // slant of about 11 degrees
            FT_Set_Transform(face->face, &shear, nullptr);
        }
        const FT_Size_Metrics& m = face->face->size->metrics;
        face->ascent =
            static_cast<int>(std::ceil(static_cast<double>(m.ascender) * face->scale / 64));
        face->descent =
            static_cast<int>(std::ceil(static_cast<double>(-m.descender) * face->scale / 64));
        face->hbFont = hb_ft_font_create_referenced(face->face);
        hb_ft_font_set_load_flags(face->hbFont, kLoadFlags);
        entry.loaded = face.get();
        faces_.emplace(std::move(key), std::move(face));
        return entry.loaded;
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::tuple<std::string, int, int, bool, bool>, std::unique_ptr<LoadedFace>> faces_;
    std::map<std::tuple<std::string, int, bool, bool>, std::unique_ptr<ResolvedFont>> fonts_;
};

TextEngine& Engine() {
    static TextEngine engine;
    return engine;
}

bool StaysWithPreviousFace(char32_t c) {
    // Marks, joiners and variation selectors belong to the character before them.
    if (c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// Splits the text into runs of one face and one bidirectional level each, shapes every run in its
// direction and places the glyphs of the runs in visual order.
// The caller holds the engine's lock.
Layout LayOut(TextEngine& engine, const Font& font, std::string_view text) {
    Layout layout;
    ResolvedFont& resolved = engine.Resolve(font);
    LoadedFace* primary = engine.PrimaryFace(resolved);
    if (!primary) return layout;
    layout.ascent = primary->ascent;
    layout.descent = primary->descent;
    if (text.empty()) return layout;

    // The characters with their byte offsets and bidirectional levels.
    std::u32string codes;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < text.size();) {
        const Utf8Char ch = NextUtf8Char(text, i);
        codes.push_back(ch.code);
        offsets.push_back(i);
        i += ch.length;
    }
    const std::vector<uint8_t> levels = BidiLevels(codes);

    // Runs of one face and one level each, in logical order.
    struct Run {
        LoadedFace* face;
        uint8_t level;
        size_t start;
        size_t length;
    };
    std::vector<Run> runs;
    for (size_t k = 0; k < codes.size(); ++k) {
        const char32_t code = codes[k];
        const size_t start = offsets[k];
        const size_t length = (k + 1 < codes.size() ? offsets[k + 1] : text.size()) - start;
        LoadedFace* face = (!runs.empty() && StaysWithPreviousFace(code))
                               ? runs.back().face
                               : engine.FaceFor(resolved, code);
        if (!face) face = primary;
        if (!runs.empty() && runs.back().face == face && runs.back().level == levels[k]) {
            runs.back().length += length;
        } else {
            runs.push_back({face, levels[k], start, length});
        }
    }
    std::vector<uint8_t> runLevels;
    for (const Run& run : runs) runLevels.push_back(run.level);

    hb_buffer_t* buffer = hb_buffer_create();
    for (const size_t index : VisualRunOrder(runLevels)) {
        const Run& run = runs[index];
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                           static_cast<unsigned>(run.start), static_cast<int>(run.length));
        // A right-to-left run comes back from the shaper in drawing order, left to right.
        hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(run.face->hbFont, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // A scaled strike's face is shaped at the strike's size.
        const double scale = run.face->scale;
        const auto scaled = [scale](hb_position_t v) {
            return scale == 1.0 ? int64_t{v} : static_cast<int64_t>(std::llround(v * scale));
        };
        for (unsigned g = 0; g < count; ++g) {
            layout.glyphs.push_back({run.face, infos[g].codepoint, infos[g].cluster,
                                     layout.advance + scaled(positions[g].x_offset),
                                     scaled(positions[g].y_offset)});
            layout.advance += scaled(positions[g].x_advance);
        }
    }
    hb_buffer_destroy(buffer);
    return layout;
}

// Mixes a colour into a blue, green, red pixel by a coverage of 0..255, rounding to nearest.
void BlendPixel(uint8_t* d, const int channel[3], int coverage) {
    for (int k = 0; k < 3; ++k) {
        const int diff = (channel[k] - d[k]) * coverage;
        d[k] = static_cast<uint8_t>(d[k] + (diff + (diff >= 0 ? 127 : -127)) / 255);
    }
}

// Puts a colour glyph's pixel (blue, green, red premultiplied by alpha, alpha) over a blue,
// green, red pixel, rounding to nearest.
void BlendPremultiplied(uint8_t* d, const uint8_t* bgra) {
    const int keep = 255 - bgra[3];
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint8_t>(std::min(255, bgra[k] + (d[k] * keep + 127) / 255));
}

}  // namespace

TextSize MeasureText(const Font& font, std::string_view text) {
    TextEngine& engine = Engine();
    std::lock_guard<std::mutex> lock(engine.Mutex());
    const Layout layout = LayOut(engine, font, text);
    return {std::max(RoundPixels(layout.advance), 0), layout.ascent + layout.descent};
}

void DrawText(Bitmap& target, int x, int y, const Font& font, TColor rgb, std::string_view text) {
    if (target.BitCount() != 24 || target.Empty()) return;
    TextEngine& engine = Engine();
    std::lock_guard<std::mutex> lock(engine.Mutex());
    const Layout layout = LayOut(engine, font, text);
    const int64_t baseline = int64_t{y} + layout.ascent;
    const int channel[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    // Nothing is drawn outside the text's box (its extent at x, y): a glyph that reaches beyond
    // it (an emoji picture, a stack of marks) is cut at its edges.
    const int64_t width = std::max(RoundPixels(layout.advance), 0);
    const int64_t boxLeft = std::max<int64_t>(x, 0);
    const int64_t boxRight = std::min<int64_t>(int64_t{x} + width, target.Width());
    const int64_t boxTop = std::max<int64_t>(y, 0);
    const int64_t boxBottom =
        std::min<int64_t>(int64_t{y} + layout.ascent + layout.descent, target.Height());
    for (const PlacedGlyph& placed : layout.glyphs) {
        const Glyph& glyph = engine.RenderGlyph(*placed.face, placed.glyphId);
        if (glyph.coverage.empty()) continue;
        const int64_t left = int64_t{x} + RoundPixels(placed.x) + glyph.left;
        const int64_t top = baseline - RoundPixels(placed.y) - glyph.top;
        const int64_t xFrom = std::max<int64_t>(left, boxLeft);
        const int64_t xTo = std::min<int64_t>(left + glyph.width, boxRight);
        const int64_t yFrom = std::max<int64_t>(top, boxTop);
        const int64_t yTo = std::min<int64_t>(top + glyph.height, boxBottom);
        const size_t channels = glyph.color ? 4 : 1;
        for (int64_t py = yFrom; py < yTo; ++py) {
            const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(py - top) *
                                                             static_cast<size_t>(glyph.width) *
                                                             channels;
            uint8_t* row = target.ScanLine(static_cast<int>(py));
            for (int64_t px = xFrom; px < xTo; ++px) {
                if (glyph.color) {
                    const uint8_t* p = cov + static_cast<size_t>(px - left) * 4;
                    if (p[3] != 0) BlendPremultiplied(row + 3 * px, p);
                    continue;
                }
                const int a = cov[px - left];
                if (a == 0) continue;
                BlendPixel(row + 3 * px, channel, a);
            }
        }
    }
    if (font.underline || font.strikeOut) {
        const int thickness =
            std::max(1, std::clamp(font.height, kMinPixelHeight, kMaxPixelHeight) / 14);
        const auto line = [&](int64_t top) {
            for (int64_t row = std::max<int64_t>(top, boxTop);
                 row < std::min<int64_t>(top + thickness, boxBottom); ++row)
                for (int64_t px = boxLeft; px < boxRight; ++px)
                    BlendPixel(target.ScanLine(static_cast<int>(row)) + 3 * px, channel, 255);
        };
        // Underline just below the baseline, inside the descent; strike-out through the middle
        // of lower-case letters.
        if (font.underline) line(baseline + std::max(1, layout.descent / 3));
        if (font.strikeOut) line(baseline - std::max(1, layout.ascent * 3 / 10));
    }
}

std::vector<size_t> GlyphClusters(const Font& font, std::string_view text) {
    TextEngine& engine = Engine();
    std::lock_guard<std::mutex> lock(engine.Mutex());
    std::vector<size_t> clusters;
    for (const PlacedGlyph& placed : LayOut(engine, font, text).glyphs)
        clusters.push_back(placed.cluster);
    return clusters;
}

std::string ResolvedFontFile(const Font& font) {
    TextEngine& engine = Engine();
    std::lock_guard<std::mutex> lock(engine.Mutex());
    ResolvedFont& resolved = engine.Resolve(font);
    for (const FaceEntry& e : resolved.entries)
        if (!e.failed) return e.file;
    return {};
}

std::string ResolvedFontFamily(const Font& font) {
    TextEngine& engine = Engine();
    std::lock_guard<std::mutex> lock(engine.Mutex());
    ResolvedFont& resolved = engine.Resolve(font);
    for (const FaceEntry& e : resolved.entries)
        if (!e.failed) return e.family;
    return {};
}

}  // namespace zorvik

// fontconfig 2.14 loses a few bytes while parsing its configuration files, beyond our reach.
// LeakSanitizer asks every program for extra suppressions through this hook; programs that draw
// text link this file, so their sanitizer runs stay meaningful. Unused in normal builds.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
