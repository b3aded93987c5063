// SPDX-License-Identifier: MIT
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/TextRenderer.h"

namespace zorvik {
namespace {

// Tests drawing on 24-bit bitmaps: stretched pictures, frames, fills, lines and text. Fill gives a
// target a known background, so that pixels drawn by mistake show up. For stretching,
// PositionPicture supplies a source whose colours give away their coordinates, ReferenceStretch
// computes the expected result slowly from the nearest rule, and ExpectSamePixels compares the
// two. Text depends on the installed fonts, so those tests check extents, boxes and repeatability
// and not exact glyph pixels.
void Fill(Bitmap& b, TColor c) {
    Canvas canvas(b);
    canvas.brushColor = c;
    canvas.FillRect({0, 0, b.Width(), b.Height()});
}

// A 24-bit picture whose every pixel tells its own position.
Bitmap PositionPicture(int w, int h) {
    Bitmap b(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x & 0xFF);
            // Blue and red hold the low 8 bits of x and y; green holds the next 4 bits of each, so
            // positions stay distinct up to 4095. Pixel (1584, 1184), or (0x630, 0x4A0), gets blue
            // 0x30, green 0x46 and red 0xA0.
            p[1] = static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4));
            p[2] = static_cast<uint8_t>(y & 0xFF);
        }
    return b;
}

// The picture a stretch must leave, pixel by pixel, straight from the nearest rule.
Bitmap ReferenceStretch(const Bitmap& target, const Rect& r, const Bitmap& source) {
    Bitmap out;
    out.Assign(target);
    // The sides are taken in 64 bits because a rectangle from INT_MIN to INT_MAX is 4294967295
    // wide, which overflows an int.
    const int64_t dw = int64_t{r.right} - r.left, dh = int64_t{r.bottom} - r.top;
    if (source.Empty() || dw <= 0 || dh <= 0) return out;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            // Skipping pixels outside the rectangle keeps the offsets below from being negative,
            // where integer division would round towards zero and not down.
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
            // Multiplying before dividing keeps the fraction until the end. For a source 7 wide in
            // a rectangle from 2 to 16, x = 5 gives 3 * 7 / 14 = 1.
            const int sx = static_cast<int>((x - int64_t{r.left}) * source.Width() / dw);
            const int sy = static_cast<int>((y - int64_t{r.top}) * source.Height() / dh);
            if (source.IsTransparentPixel(sx, sy)) continue;
            const TColor c = source.PixelColor(sx, sy);
            uint8_t* p = out.ScanLine(y) + 3 * x;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return out;
}

void ExpectSamePixels(const Bitmap& a, const Bitmap& b, const std::string& what) {
    // ASSERT_EQ leaves only this helper, not the calling test. Sizes are compared first so that
    // the loops read positions both bitmaps have.
    ASSERT_EQ(a.Width(), b.Width()) << what;
    ASSERT_EQ(a.Height(), b.Height()) << what;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.PixelColor(x, y), b.PixelColor(x, y)) << what << " at " << x << "," << y;
}

TEST(CanvasTest, StretchKeepsEverySixteenthRowAndColumn) {
    // 1600 / 100 and 1200 / 75 are both 16, so target pixel (dx, dy) must come from source pixel
    // (16 * dx, 16 * dy); the last column, 99, reads 1584.
    const Bitmap source = PositionPicture(1600, 1200);
    Bitmap sheet(110, 85, 24);
    Fill(sheet, clWhite);
    Canvas(sheet).StretchDraw({4, 6, 104, 81}, source);
    for (int dy = 0; dy < 75; ++dy)
        for (int dx = 0; dx < 100; ++dx)
            ASSERT_EQ(sheet.PixelColor(4 + dx, 6 + dy), source.PixelColor(16 * dx, 16 * dy))
                << dx << "," << dy;
    // The right and bottom sides are exclusive: the picture covers columns 4 to 103 and rows 6 to
    // 80, and these three pixels lie one step beyond it.
    EXPECT_EQ(sheet.PixelColor(3, 6), clWhite);
    EXPECT_EQ(sheet.PixelColor(104, 80), clWhite);
    EXPECT_EQ(sheet.PixelColor(103, 81), clWhite);
}

TEST(CanvasTest, StretchIsClippedToTheTarget) {
    const Bitmap source = PositionPicture(7, 5);
    const Rect cases[] = {
        {2, 3, 16, 13},                        // inside, enlarged
        {-5, -4, 9, 6},                        // over the top-left corner
        {12, 9, 30, 25},                       // over the bottom-right corner
        {-100, 2, 120, 4},                     // wider than the target, squeezed vertically
        {25, 2, 40, 10},                       // wholly right of it
        {3, -20, 9, -1},                       // wholly above it
        {5, 5, 5, 9},                          // zero width
        {5, 9, 8, 4},                          // negative height
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // the whole int range
        {0, 0, 3, 2},                          // shrunk
    };
    for (const Rect& r : cases) {
        Bitmap target(20, 15, 24);
        // Source pixels here have green 0, so this background with green 8 cannot be mistaken for
        // a drawn pixel.
        Fill(target, RGBColor(9, 8, 7));
        const Bitmap expected = ReferenceStretch(target, r, source);
        Canvas(target).StretchDraw(r, source);
        ExpectSamePixels(target, expected,
                         "rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                             std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
}

// Source pictures of every format, some with a transparent colour, drawn enlarged and reduced.
TEST(CanvasTest, StretchReadsEveryFormatAndSkipsTheTransparentColour) {
    struct Case {
        int bits;
        bool transparent;
        TColor key;
    };
    // Entries are blue, green, red: entry 1 is pure blue, the key of the 4-bit case, and entry 4
    // is RGBColor(30, 20, 10), the key of two of the direct-colour cases.
    const std::vector<RGBQuad> palette = {{0, 0, 0, 0},       {255, 0, 0, 0},  {0, 255, 0, 0},
                                          {0, 0, 255, 0},     {10, 20, 30, 0}, {200, 100, 50, 0},
                                          {255, 255, 255, 0}, {1, 2, 3, 0}};
    for (const Case& c :
         {Case{1, false, clNone}, Case{4, false, clNone}, Case{8, false, clNone},
          Case{24, false, clNone}, Case{32, false, clNone}, Case{8, true, PaletteIndexColor(2)},
          Case{4, true, RGBColor(0, 0, 255)}, Case{24, true, RGBColor(30, 20, 10)},
          Case{32, true, RGBColor(30, 20, 10)}, Case{24, true, PaletteIndexColor(0)}}) {
        Bitmap source(9, 6, c.bits);
        // One bit can only name entries 0 and 1; the deeper formats use all eight.
        const int colours = c.bits == 1 ? 2 : 8;
        if (c.bits <= 8) source.SetPalette(palette);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                // Each row starts two entries further on, so a wrong row shows up as well as a
                // wrong column: at 8 colours, pixel (3, 1) takes entry 5.
                const int i = (x + 2 * y) % colours;
                uint8_t* row = source.ScanLine(y);
                switch (c.bits) {
                    case 1:
                        // The leftmost pixel is the highest bit, and pixel 8 opens the second byte
                        // at bit 7. The |= works because a new bitmap starts with zeroed rows.
                        row[x >> 3] |= static_cast<uint8_t>(i << (7 - (x & 7)));
                        break;
                    case 4:
                        // Even columns go into the high half of the byte and odd ones into the low
                        // half.
                        row[x >> 1] |= static_cast<uint8_t>((x & 1) ? i : i << 4);
                        break;
                    case 8:
                        row[x] = static_cast<uint8_t>(i);
                        break;
                    default: {
                        // x * c.bits is formed before the division, which gives steps of 3 or 4
                        // bytes; the fourth byte of a 32-bit pixel is left as it was.
                        uint8_t* p = row + x * c.bits / 8;
                        p[0] = palette[i].blue;
                        p[1] = palette[i].green;
                        p[2] = palette[i].red;
                    }
                }
            }
        source.SetTransparent(c.transparent);
        source.SetTransparentColor(c.key);
        // The 9 x 6 source is enlarged to 19 x 13 and then reduced to 4 x 2, where only columns 0,
        // 2, 4 and 6 of rows 0 and 3 are read.
        for (const Rect& r : {Rect{1, 1, 20, 14}, Rect{2, 3, 6, 5}}) {
            Bitmap target(22, 16, 24);
            Fill(target, RGBColor(77, 66, 55));
            const Bitmap expected = ReferenceStretch(target, r, source);
            Canvas(target).StretchDraw(r, source);
            ExpectSamePixels(target, expected, std::to_string(c.bits) + " bits");
        }
    }
}

TEST(CanvasTest, TransparentPixelsLeaveTheBackground) {
    Bitmap source(2, 1, 24);
    // Byte 2 is the red part of pixel 0, as pixels are stored blue, green, red.
    source.ScanLine(0)[2] = 255;  // pixel 0 red, pixel 1 black
    source.SetTransparent(true);
    source.SetTransparentColor(clRed);
    Bitmap target(4, 2, 24);
    Fill(target, clLime);
    // Doubling both sides makes target columns 0 and 1 come from the transparent red pixel and
    // columns 2 and 3 from the black one.
    Canvas(target).StretchDraw({0, 0, 4, 2}, source);
    EXPECT_EQ(target.PixelColor(0, 0), clLime);
    EXPECT_EQ(target.PixelColor(1, 1), clLime);
    EXPECT_EQ(target.PixelColor(2, 0), clBlack);
    EXPECT_EQ(target.PixelColor(3, 1), clBlack);
}

TEST(CanvasTest, EmptySourceDrawsNothing) {
    Bitmap target(4, 4, 24);
    Fill(target, clLime);
    Canvas(target).StretchDraw({0, 0, 4, 4}, Bitmap());
    // A height without a width counts as empty too, and the target keeps its colour.
    Canvas(target).StretchDraw({0, 0, 4, 4}, Bitmap(0, 5, 8));
    EXPECT_EQ(target.PixelColor(2, 2), clLime);
}

TEST(CanvasTest, FrameLiesOnTheInsideOfItsRectangle) {
    Bitmap b(12, 12, 24);
    Fill(b, clWhite);
    Canvas canvas(b);
    canvas.brushColor = clBlack;
    canvas.FrameRect({2, 3, 7, 9});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
            // With exclusive right and bottom sides, the frame's last column is 6 and its last row
            // is 8; it is one pixel thick.
            const bool edge = inside && (x == 2 || x == 6 || y == 3 || y == 8);
            EXPECT_EQ(b.PixelColor(x, y), edge ? clBlack : clWhite) << x << "," << y;
        }
    // Frames partly outside, empty or inverted draw what lies on the bitmap and nothing else.
    canvas.brushColor = clRed;
    // The left and top edges fall at -3, off the bitmap. Only column 1 and row 1 are visible, and
    // (0, 0) lies in the interior, which a frame leaves alone.
    canvas.FrameRect({-3, -3, 2, 2});
    EXPECT_EQ(b.PixelColor(1, 0), clRed);
    EXPECT_EQ(b.PixelColor(0, 1), clRed);
    EXPECT_EQ(b.PixelColor(0, 0), clWhite);
    // The first of these has no width and the second ends left of its start; neither may leave
    // even a single pixel.
    canvas.FrameRect({8, 8, 8, 11});
    canvas.FrameRect({10, 10, 9, 11});
    EXPECT_EQ(b.PixelColor(8, 8), clWhite);
    EXPECT_EQ(b.PixelColor(9, 10), clWhite);
}

TEST(CanvasTest, FillUsesResolvedColoursAndClips) {
    Bitmap b(5, 4, 24);
    Canvas canvas(b);
    canvas.brushColor = clBtnFace;
    // Clipped to the 5 x 4 bitmap, this covers columns 0 to 2 of rows 2 and 3. The rest keeps the
    // black of a new bitmap.
    canvas.FillRect({-10, 2, 3, 100});
    EXPECT_EQ(b.PixelColor(0, 3), RGBColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(b.PixelColor(2, 2), RGBColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(b.PixelColor(3, 2), clBlack);
    EXPECT_EQ(b.PixelColor(0, 1), clBlack);
}

TEST(CanvasTest, LinesExcludeTheirEndPoint) {
    Bitmap b(8, 8, 24);
    Fill(b, clWhite);
    Canvas canvas(b);
    canvas.penColor = clBlue;
    canvas.Line(1, 2, 5, 2);
    // Drawn upwards, the line still leaves out the point given last: it covers rows 7 down to 4,
    // not row 3.
    canvas.Line(7, 7, 7, 3);
    canvas.Line(0, 0, 3, 3);
    EXPECT_EQ(b.PixelColor(1, 2), clBlue);
    EXPECT_EQ(b.PixelColor(4, 2), clBlue);
    EXPECT_EQ(b.PixelColor(5, 2), clWhite);
    EXPECT_EQ(b.PixelColor(7, 7), clBlue);
    EXPECT_EQ(b.PixelColor(7, 4), clBlue);
    EXPECT_EQ(b.PixelColor(7, 3), clWhite);
    EXPECT_EQ(b.PixelColor(2, 2), clBlue);
    EXPECT_EQ(b.PixelColor(3, 3), clWhite);
    // Lines far off the bitmap or across the whole int range neither fault nor take long.
    canvas.Line(INT_MIN, 5, INT_MAX, 5);
    canvas.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    canvas.Line(-50, -50, -10, -40);
    // The huge diagonal crosses row 5 only near its middle, so the two ends of the row must come
    // from the horizontal line.
    EXPECT_EQ(b.PixelColor(0, 5), clBlue);
    EXPECT_EQ(b.PixelColor(7, 5), clBlue);
}

TEST(CanvasTest, RefusesTargetsOfOtherFormats) {
    Bitmap b(4, 4, 8);
    // Braces are needed: as a statement, Canvas(b) would declare a new variable named b and not
    // build a canvas on the bitmap.
    EXPECT_THROW(Canvas{b}, EInvalidGraphic);
    Bitmap ok(4, 4, 24);
    Canvas canvas(ok);
    // The canvas draws on the caller's bitmap, whose format can change after construction, so the
    // check has to be repeated when drawing.
    ok.SetPixelFormat(8);
    EXPECT_THROW(canvas.FillRect({0, 0, 4, 4}), EInvalidGraphic);
}

TEST(CanvasTextTest, ExtentGrowsWithTheTextAndIsStable) {
    Bitmap b(10, 10, 24);
    for (const Font& font : {DefaultLabelFont(), DefaultCaptionFont()}) {
        Canvas canvas(b);
        canvas.font = font;
        const TextSize one = canvas.TextExtent("W");
        const TextSize three = canvas.TextExtent("WWW");
        EXPECT_GT(one.cx, 0) << font.name;
        // Three letters are only required to be wider than two, which leaves room for rounding and
        // spacing between glyphs.
        EXPECT_GT(three.cx, 2 * one.cx) << font.name;
        EXPECT_EQ(canvas.TextExtent("WWW"), three) << font.name;
        EXPECT_EQ(canvas.TextExtent("").cx, 0);
        // Line height belongs to the font and not to the characters: a descender and a Japanese
        // glyph measure as high as "W".
        EXPECT_EQ(canvas.TextHeight("g日"), one.cy) << font.name;
        EXPECT_GE(one.cy, font.height) << font.name;
        EXPECT_LE(one.cy, 2 * font.height) << font.name;
        // A changed font field must take effect at the next measurement, so a width remembered for
        // the old height may not be returned.
        canvas.font.height = 2 * font.height;
        EXPECT_GT(canvas.TextWidth("WWW"), three.cx);
    }
}

TEST(CanvasTextTest, CaptionFontResolvesToAJapaneseGothicFace) {
    const std::string file = AsciiLower(ResolvedFontFile(DefaultCaptionFont()));
    // The result depends on the fonts installed on the machine; the name is lowercased first
    // because font files differ in letter case.
    EXPECT_TRUE(file.find("ipa") != std::string::npos || file.find("gothic") != std::string::npos)
        << file;
}

// Draws a label in black over a red box on white and checks the box and the glyphs.
TEST(CanvasTextTest, LatinAndJapaneseLabelsDrawVisibleGlyphs) {
    struct Case {
        const char* text;
        Font font;
    };
    // One font with all three styles on covers the styled drawing path together with mixed
    // scripts.
    Font bold = DefaultLabelFont();
    bold.bold = true;
    bold.italic = true;
    bold.underline = true;
    for (const Case& c : {Case{"Hello", DefaultLabelFont()}, Case{"写真", DefaultLabelFont()},
                          Case{"日本語のラベル", DefaultCaptionFont()}, Case{"Ab 漢字", bold}}) {
        Bitmap b(200, 40, 24);
        Fill(b, clWhite);
        Canvas canvas(b);
        canvas.font = c.font;
        canvas.font.color = clBlack;
        canvas.brushColor = clRed;
        const TextSize size = canvas.TextExtent(c.text);
        ASSERT_GT(size.cx, 0) << c.text;
        // ASSERT stops the test before the scan: with cx below 190, the box and the column just
        // right of it stay inside the 200 pixel wide bitmap.
        ASSERT_LT(size.cx, 190) << c.text;
        canvas.TextOut(5, 6, c.text);
        int dark = 0;
        for (int y = 6; y < 6 + size.cy; ++y)
            for (int x = 5; x < 5 + size.cx; ++x) {
                const TColor p = b.PixelColor(x, y);
                // The box has red 255, so a value under 100 means a pixel mostly covered by a
                // glyph.
                if (GetRValue(p) < 100) ++dark;
                // Glyphs are black blended over red: never any green or blue.
                EXPECT_EQ(GetGValue(p), 0) << c.text;
            }
        // An empty box or a few stray pixels would not reach this count, which grows with the
        // width of the text.
        EXPECT_GT(dark, size.cx / 2) << c.text;
        EXPECT_EQ(b.PixelColor(4, 6), clWhite) << c.text;
        EXPECT_EQ(b.PixelColor(5, 5), clWhite) << c.text;
        // The box is exactly as large as TextExtent said: column 5 + cx is already outside, and 5
        // + cx - 1 is its last column.
        EXPECT_EQ(b.PixelColor(5 + size.cx, 6), clWhite) << c.text;
        EXPECT_EQ(b.PixelColor(5, 6 + size.cy), clWhite) << c.text;
        EXPECT_NE(b.PixelColor(5 + size.cx - 1, 6), clWhite) << c.text;
    }
}

TEST(CanvasTextTest, TextOffTheBitmapIsClipped) {
    Bitmap b(20, 10, 24);
    Fill(b, clWhite);
    Canvas canvas(b);
    canvas.TextOut(-30, -5, "Hello world");
    canvas.TextOut(15, 8, "日本");
    // Starting 3 below INT_MAX, the position plus the size of the text no longer fits in an int;
    // clipping has to cope with that.
    canvas.TextOut(INT_MAX - 3, INT_MAX - 3, "x");
    canvas.TextOut(INT_MIN, INT_MIN, "x");
    EXPECT_NE(b.PixelColor(17, 9), clBlack);  // the brush box, white
}

// Text that no font draws well must still measure and draw without fault.
TEST(CanvasTextTest, AwkwardTextAndFontsAreHandled) {
    struct Case {
        std::string text;
        int height;
        const char* name;
    };
    // The cases mix bytes that are not valid UTF-8, control characters, symbols few fonts hold,
    // impossible heights and unknown families. The text with a zero byte is given its length, 3 +
    // 1 + 4 = 8, as it would otherwise end at "nul".
    for (const Case& c :
         {Case{"a\xFF\xC3(b", 11, "sans-serif"},
          Case{"\xE6\x97", 11, "sans-serif"},            // cut-off character
          Case{"e\xCC\x81 \xCC\x81", 11, "sans-serif"},  // combining accents
          Case{"tab\there\nline", 11, "sans-serif"},
          Case{"\xF0\x9F\x98\x80 \xF0\x9F\x82\xA1", 11, "sans-serif"},
          Case{std::string("nul\0byte", 8), 11, "sans-serif"}, Case{"Wide", 0, "sans-serif"},
          Case{"Wide", -40, "sans-serif"}, Case{"Wide", 100000, "sans-serif"}, Case{"Wide", 11, ""},
          Case{"Wide", 11, "No Such Family At All"}}) {
        Bitmap b(64, 32, 24);
        Canvas canvas(b);
        canvas.font.name = c.name;
        canvas.font.height = c.height;
        const TextSize size = canvas.TextExtent(c.text);
        EXPECT_GE(size.cx, 0);
        EXPECT_GT(size.cy, 0);
        // A height of 100000 must be limited somewhere, and 0 or -40 must still give a usable line
        // height.
        EXPECT_LT(size.cy, 2000);
        canvas.TextOut(3, 3, c.text);
        // Drawing must not alter what is measured afterwards, even for text with replaced glyphs.
        EXPECT_EQ(canvas.TextExtent(c.text), size);
    }
}

// The engine may be used from a worker thread while the windows draw: results must not mix.
// The threads start with fonts no other test uses, so they fill the caches at the same time.
TEST(CanvasTextTest, ThreadsDrawingAtOnceGetTheSamePixelsAsOneThread) {
    const std::vector<std::pair<Font, std::string>> jobs = {
        {Font{"sans-serif", 13, false, false, false, false, clBlack, 1}, "label one.jpg 写真"},
        {Font{"ＭＳ Ｐゴシック", 17, false, false, false, false, clBlack, 128}, "キャプション"},
        {Font{"serif", 19, true, false, false, false, clBlack, 1}, "Serif 写真"},
        {Font{"monospace", 23, false, true, true, false, clBlack, 1}, "mono_0001"}};
    // Each call makes its own bitmap and canvas, so the only things threads can share are the
    // caches behind the text drawing.
    const auto draw = [&](size_t job) {
        Bitmap b(360, 40, 24);
        Canvas canvas(b);
        canvas.font = jobs[job].first;
        canvas.TextOut(1, 1, jobs[job].second);
        return b;
    };
    constexpr int kRounds = 10;
    // The outer vector gets its full size before any thread starts. Each thread then appends to
    // its own element, so no lock is needed.
    std::vector<std::vector<Bitmap>> drawn(jobs.size());
    std::vector<std::thread> threads;
    // j is captured by value because the loop changes it while the threads are already running.
    for (size_t j = 0; j < jobs.size(); ++j)
        threads.emplace_back([&, j] {
            for (int round = 0; round < kRounds; ++round) drawn[j].push_back(draw(j));
        });
    // All threads have to finish before their pictures are read, and before the comparison
    // pictures are drawn on this thread alone.
    for (std::thread& t : threads) t.join();
    for (size_t j = 0; j < jobs.size(); ++j) {
        const Bitmap expected = draw(j);
        // All bytes are compared, the padding at the row ends included, so the rows have to be
        // equal beyond their visible pixels.
        for (const Bitmap& b : drawn[j])
            EXPECT_TRUE(std::equal(b.Bits(), b.Bits() + b.ByteSize(), expected.Bits(),
                                   expected.Bits() + expected.ByteSize()))
                << jobs[j].second;
    }
}

}  // namespace
}  // namespace zorvik
