// SPDX-License-Identifier: MIT
#pragma once
// The text engine behind Canvas: fonts found through fontconfig (with its fallback faces for
// characters the chosen face lacks), shaped with HarfBuzz and drawn with FreeType as grey glyphs
// blended onto a 24-bit bitmap; colour glyphs (emoji as bitmap strikes or colour layers) are drawn
// in their own colours, a strike scaled to the text's size. Safe to call from any thread; calls
// are serialised.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

namespace zorvik {

// cx: the shaped advance of the text; cy: ascent plus descent of the font's face (also for an
// empty text).
TextSize MeasureText(const Font& font, std::string_view text);

// Draws the glyphs (and underline / strike-out lines) of the text in the given plain RGB colour
// with the top-left corner of its extent at (x, y); no background. Clipped to that extent (no
// glyph paints outside the text's box) and to the 24-bit target.
void DrawText(Bitmap& target, int x, int y, const Font& font, TColor rgb, std::string_view text);

// For each glyph drawn, from left to right: the byte offset in text of the character it draws.
// Shows the order in which text is laid out (right-to-left runs reversed, and so on).
std::vector<size_t> GlyphClusters(const Font& font, std::string_view text);

// The file of the face the font resolves to first (empty when there is none); shows what a
// family name maps to.
std::string ResolvedFontFile(const Font& font);
// The family name of that face (empty when there is none): what a font chooser shows for it.
std::string ResolvedFontFamily(const Font& font);

}  // namespace zorvik
