#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/DrawList.h"

struct SDL_Surface;

namespace engine {

class FontSet;

// UTF-8 to codepoints. Malformed bytes become U+FFFD one byte at a time, so a broken
// sequence never swallows the characters after it; *valid (if given) reports whether any did.
std::u32string DecodeUtf8(std::string_view text, bool* valid = nullptr);
void AppendUtf8(std::string& out, char32_t cp);

// A piece of one line drawn with one font in one direction and script.
struct TextRun {
  std::string text;  // UTF-8, logical order (an RTL run is shaped right to left by HarfBuzz)
  int font = -1;     // FontSlot drawing it; -1: no installed face has these characters
  uint8_t level = 0; // bidi embedding level; odd runs right to left
  char script[5] = "Zyyy";  // ISO 15924 tag handed to the shaper
  int x = 0;         // pixels from the left end of the line
  int width = 0;     // pixels
  bool rtl() const { return (level & 1) != 0; }
};

struct TextLine {
  std::vector<TextRun> runs;  // visual order, left to right
  int width = 0;
};

struct TextLayoutRequest {
  std::string text;
  std::string font;  // font asset name
  bool bold = false;
  int pixelSize = 16;
  int wrapWidth = 0;  // <= 0: break only at "\n"
  // The UI reads right to left: a text with no strong letter of its own (digits, "?????",
  // punctuation) takes that direction; any other goes by its first strong letter.
  bool uiRtl = false;
};

struct TextLayout {
  std::vector<TextLine> lines;
  bool rtl = false;           // paragraph direction: the first strong letter's, else the UI's
  bool missingGlyph = false;  // some character has no installed font (drawn as a box)
  bool invalidUtf8 = false;   // malformed bytes were replaced by U+FFFD
  bool brokeWord = false;     // a word (or Japanese phrase) wider than a line was broken inside
  bool bold = false;
  int pixelSize = 0;
  int primary = -1;  // FontSlot whose metrics space the lines
  int lineSkip = 0, ascent = 0, fontHeight = 0;
  int width = 0;  // widest line
  // Nominal height of the block: the line pitch, plus one font height for the last line.
  int BlockHeight() const {
    return lines.empty() ? 0 : static_cast<int>(lines.size() - 1) * lineSkip + fontHeight;
  }
};

// Splits the text into lines (at "\n", and greedily by words within wrapWidth; CJK may break
// between any two characters, an over-long word between characters) and each line into runs
// of one font and direction, in visual order. An empty layout (no lines) means no font.
TextLayout LayoutText(FontSet& fonts, const TextLayoutRequest& request);

// Width of one line, shaped as drawn, or unshaped: every codepoint's own advance summed, as
// if each were drawn alone (isolated Arabic letter forms, no kerning or ligatures). Tests
// compare the two to see that shaping happened.
int MeasureLayoutLine(FontSet& fonts, const TextLayout& layout, size_t line, bool shaped);

// Rasterises the layout in white on a transparent ARGB8888 surface (colour is applied when
// drawing). Lines are aligned within the widest line; `align` is already resolved for RTL.
// yOffset (out): how far the surface's top is above the first line's top, for glyphs of a
// fallback font taller than the primary one. Returns nullptr on failure (logged).
SDL_Surface* RasteriseLayout(FontSet& fonts, const TextLayout& layout, HAlign align,
                             int* yOffset);

}  // namespace engine
