#include "platform/backend/sdl/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>
#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <mutex>

#include "platform/backend/sdl/TextFonts.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Larger surfaces are refused: no label is that big, and SDL would fail anyway.
constexpr int kMaxSurfaceSide = 16384;

// Zero-width characters that steer shaping (joiners, soft hyphen, variation selectors): they
// ride with the character before them and never count as missing.
bool IsIgnorable(char32_t c) {
  return (c >= 0x200B && c <= 0x200D) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF ||
         c == 0x00AD || c == 0x034F || (c >= 0xFE00 && c <= 0xFE0F);
}

// Directional marks and embeddings: they only feed the bidi levels, then are dropped.
bool IsBidiFormat(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool IsBreakSpace(char32_t c) {
  return c == U' ' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

bool IsDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19); }
bool IsHan(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005 || c == 0x3007;  // 々 and 〇 write like kanji
}
bool IsHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }
bool IsKatakana(char32_t c) {
  return (c >= 0x30A0 && c <= 0x30FF && c != 0x30FB) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}
bool IsHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}
// The large units of a written-out number ("3億9610万", "3억 9610만"): the digits after them
// belong to the same number.
bool IsNumberUnit(char32_t c) {
  static constexpr std::u32string_view kUnits = U"兆億亿万萬千百十조억만천백";
  return kUnits.find(c) != std::u32string_view::npos;
}

// The Unicode line-breaking rules (UAX #14) hold no state once set up, but the set-up itself
// must run once before any use, from whichever thread lays text out first.
void InitLineBreaking() {
  static std::once_flag once;
  std::call_once(once, [] { init_linebreak(); });
}

// One paragraph (text between "\n"s), analysed once for every line-breaking attempt.
struct Para {
  std::u32string cps;            // visible codepoints, logical order
  std::vector<uint8_t> levels;   // bidi embedding level per codepoint
  std::vector<int8_t> fonts;     // FontSlot per codepoint, -1: none has it
  std::vector<uint32_t> scripts; // hb_script_t, 0: common/inherited (takes its neighbours')
  std::vector<uint8_t> glue;     // combining mark or joiner: never break before it
  // brks[i]: what UAX #14 allows after cps[i] (LINEBREAK_MUSTBREAK/ALLOWBREAK/NOBREAK).
  std::vector<char> brks;
  bool kana = false;  // Japanese: words are kept whole by the kinds of letters (see Breaker)
};

// Where the Unicode rules allow a line to break in the paragraph.
void FindBreaks(Para& p) {
  const size_t n = p.cps.size();
  p.brks.assign(n, LINEBREAK_NOBREAK);
  if (n == 0) return;
  const char* lang = nullptr;
  for (char32_t c : p.cps) {
    if (IsHiragana(c) || IsKatakana(c)) {
      p.kana = true;
      lang = "ja";
      break;
    }
    if (!lang && IsHan(c)) lang = "zh";
    if (!lang && IsHangul(c)) lang = "ko";
  }
  InitLineBreaking();
  std::vector<utf32_t> s(p.cps.begin(), p.cps.end());
  set_linebreaks_utf32(s.data(), n, lang, p.brks.data());
}

void Analyse(FontSet& fonts, int slot, bool bold, bool rtlBase, std::u32string_view raw,
             Para& out, bool& missing) {
  const int n = static_cast<int>(raw.size());
  if (n == 0) return;
  std::vector<FriBidiChar> chars(raw.begin(), raw.end());
  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  std::vector<FriBidiLevel> levels(n);
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  FriBidiParType dir = rtlBase ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &dir,
                                          levels.data()) == 0) {
    std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(rtlBase ? 1 : 0));
  }

  hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
  for (int i = 0; i < n; ++i) {
    char32_t c = raw[i];
    if (IsBidiFormat(c)) continue;
    bool ignorable = IsIgnorable(c);
    bool glue = ignorable || types[i] == FRIBIDI_TYPE_NSM;
    hb_script_t sc = hb_unicode_script(ufuncs, c);
    if (sc == HB_SCRIPT_HIRAGANA || sc == HB_SCRIPT_KATAKANA || sc == HB_SCRIPT_BOPOMOFO) {
      sc = HB_SCRIPT_HAN;  // one CJK run instead of a run per kana/kanji switch
    }
    if (sc == HB_SCRIPT_COMMON || sc == HB_SCRIPT_INHERITED || sc == HB_SCRIPT_UNKNOWN) {
      sc = HB_SCRIPT_INVALID;
    }
    int prev = out.fonts.empty() ? -1 : out.fonts.back();
    int font;
    if (ignorable) {
      font = prev >= 0 ? prev : fonts.Primary(slot, bold);
    } else if (prev >= 0 && (glue || sc == HB_SCRIPT_INVALID) && fonts.Provides(prev, bold, c)) {
      // Marks, spaces, digits and punctuation stay in the font of the text around them, so a
      // sentence is not cut into runs at every space.
      font = prev;
    } else {
      font = fonts.SlotFor(slot, bold, c);
      if (font < 0) missing = true;
    }
    out.cps.push_back(c);
    out.levels.push_back(static_cast<uint8_t>(levels[i]));
    out.fonts.push_back(static_cast<int8_t>(font));
    out.scripts.push_back(static_cast<uint32_t>(sc));
    out.glue.push_back(glue ? 1 : 0);
  }
}

// Runs of one font, level and script for p.cps[a, b), logical order.
std::vector<TextRun> BuildRuns(const Para& p, int a, int b) {
  std::vector<TextRun> runs;
  std::vector<uint32_t> runScript;
  for (int i = a; i < b; ++i) {
    uint32_t sc = p.scripts[i];
    bool join = !runs.empty() && runs.back().level == p.levels[i] &&
                runs.back().font == p.fonts[i] &&
                (sc == 0 || runScript.back() == 0 || runScript.back() == sc);
    if (!join) {
      runs.emplace_back();
      runs.back().level = p.levels[i];
      runs.back().font = p.fonts[i];
      runScript.push_back(0);
    }
    if (sc != 0) runScript.back() = sc;
    AppendUtf8(runs.back().text, p.cps[i]);
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runScript[r] != 0) {
      hb_tag_t tag = hb_script_to_iso15924_tag(static_cast<hb_script_t>(runScript[r]));
      hb_tag_to_string(tag, runs[r].script);
      runs[r].script[4] = '\0';
    }
  }
  return runs;
}

// The font a run is drawn with, set up for its direction and script.
TTF_Font* RunFont(FontSet& fonts, const TextRun& run, int primary, bool bold, int px) {
  TTF_Font* f = fonts.Get(run.font >= 0 ? run.font : primary, bold, px);
  if (!f) return nullptr;
  if (fonts.shaping()) {
    TTF_SetFontDirection(f, run.rtl() ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, run.script);
  }
  return f;
}

int RunWidth(FontSet& fonts, const TextRun& run, int primary, bool bold, int px) {
  if (run.text.empty()) return 0;
  TTF_Font* f = RunFont(fonts, run, primary, bold, px);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, run.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

class Breaker {
 public:
  Breaker(FontSet& fonts, const Para& p, int primary, bool bold, int px)
      : fonts_(fonts), p_(p), primary_(primary), bold_(bold), px_(px) {}

  int Width(int a, int b) {
    int w = 0;
    for (const TextRun& r : BuildRuns(p_, a, b)) w += RunWidth(fonts_, r, primary_, bold_, px_);
    return w;
  }

  int TrimEnd(int a, int b) const {
    while (b > a && IsBreakSpace(p_.cps[b - 1])) --b;
    return b;
  }

  // Where the Unicode rules allow a break before cps[i], never inside a character cluster
  // and never inside a written-out number ("2016匹", "3億9610万", "4억").
  bool UnicodeBreakBefore(int i) const {
    const std::u32string& c = p_.cps;
    if (i <= 0 || i >= static_cast<int>(c.size())) return false;
    if (p_.glue[i] || c[i - 1] == 0x200D) return false;
    const char b = p_.brks[static_cast<size_t>(i - 1)];
    if (b != LINEBREAK_ALLOWBREAK && b != LINEBREAK_MUSTBREAK) return false;
    const char32_t prev = c[i - 1], cur = c[i];
    if (IsDigit(prev) && (IsHan(cur) || IsHiragana(cur) || IsKatakana(cur) || IsHangul(cur))) return false;
    if (IsNumberUnit(prev) && IsDigit(cur)) return false;
    return true;
  }

  // Where a line may break between words. On top of the Unicode rules: Korean breaks only
  // at spaces, and Japanese (which the rules would break between any two letters) keeps
  // each word with its endings and particles: a break comes only where a new word starts,
  // after kana that ends one and before kanji or katakana, or between kanji and katakana.
  bool CanBreakBefore(int i) const {
    if (!UnicodeBreakBefore(i)) return false;
    const char32_t prev = p_.cps[i - 1], cur = p_.cps[i];
    if (IsHangul(prev) && IsHangul(cur)) return false;
    if (p_.kana) {
      auto kind = [](char32_t c) {
        if (IsHiragana(c)) return 1;
        if (IsKatakana(c)) return 2;
        if (IsHan(c) || IsDigit(c)) return 3;
        return 0;
      };
      const int a = kind(prev), b = kind(cur);
      if (a == 2 && IsDigit(cur)) return false;  // "レベル2", "ステージ3": the number is the word's
      if (a != 0 && b != 0) return (a == 1 && b != 1) || (a == 2 && b == 3) || (a == 3 && b == 2);
    }
    return true;
  }

  // Where a character may start a line inside an over-long word: not before a mark or joiner.
  bool CharBoundary(int i) const {
    return i >= static_cast<int>(p_.cps.size()) || (!p_.glue[i] && p_.cps[i - 1] != 0x200D);
  }

  // Lines [a, b) in logical order, trailing spaces excluded.
  std::vector<std::pair<int, int>> Lines(int maxW) {
    const int n = static_cast<int>(p_.cps.size());
    std::vector<std::pair<int, int>> lines;
    if (maxW <= 0) {
      lines.emplace_back(0, TrimEnd(0, n));
      return lines;
    }
    // Pieces between break opportunities, each narrow enough to stand on a line alone.
    std::vector<int> starts;
    for (int i = 0; i < n; ++i) {
      if (i == 0 || CanBreakBefore(i)) starts.push_back(i);
    }
    starts.push_back(n);
    std::vector<int> pos;  // piece boundaries after splitting over-long words
    std::vector<int> full, trim;
    for (size_t j = 0; j + 1 < starts.size(); ++j) {
      int a = starts[j], b = starts[j + 1], e = TrimEnd(a, b);
      int tw = Width(a, e);
      while (tw > maxW && e - a > 1) {
        int q = LongestPrefix(a, e, maxW);
        if (q >= e) break;
        brokeWord_ = true;
        pos.push_back(a);
        int w = Width(a, q);
        full.push_back(w);
        trim.push_back(w);
        a = q;
        tw = Width(a, e);
      }
      pos.push_back(a);
      trim.push_back(tw);
      full.push_back(e == b ? tw : Width(a, b));
    }
    pos.push_back(n);

    const size_t k = full.size();
    size_t j = 0;
    while (j < k) {
      int acc = full[j];
      size_t m = j + 1;
      while (m < k && acc + trim[m] <= maxW) acc += full[m++];
      // Pieces were measured apart; kerning across them may push the joined line over.
      while (m > j + 1 && Width(pos[j], TrimEnd(pos[j], pos[m])) > maxW) --m;
      lines.emplace_back(pos[j], TrimEnd(pos[j], pos[m]));
      j = m;
    }
    if (lines.empty()) lines.emplace_back(0, 0);
    return lines;
  }

 private:
  // Longest prefix of [a, e) that fits maxW, ending on a character boundary; at least one
  // character so an absurdly narrow box still makes progress.
  int LongestPrefix(int a, int e, int maxW) {
    int lo = a + 1, hi = e, best = a + 1;
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      if (Width(a, mid) <= maxW) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    // Inside an over-long word, a place the Unicode rules allow comes first (a Japanese
    // phrase too long for the line still breaks between its letters, never before a "。"),
    // and in Japanese the place after a particle before any other ("ライバルが / います"),
    // unless it would leave the line less than half full.
    if (p_.kana) {
      static constexpr std::u32string_view kParticles = U"がをにはでともへや";
      for (int u = best; u > a + 1 && 2 * (u - a) >= best - a; --u)
        if (u < e && kParticles.find(p_.cps[u - 1]) != std::u32string_view::npos && IsHiragana(p_.cps[u]) &&
            UnicodeBreakBefore(u))
          return u;
    }
    for (int u = best; u > a; --u)
      if (u < e && UnicodeBreakBefore(u)) return u;
    if (best >= e) return best;
    int q = best;
    while (q > a + 1 && !CharBoundary(q)) --q;
    if (!CharBoundary(q)) {
      q = best;
      while (q < e && !CharBoundary(q)) ++q;
    }
    return q;
  }

  bool brokeWord_ = false;  // a word wider than the line was broken inside

 public:
  bool brokeWord() const { return brokeWord_; }

 private:
  FontSet& fonts_;
  const Para& p_;
  int primary_;
  bool bold_;
  int px_;
};

// Visual order of a line's runs: from the highest level down to the lowest odd one, every
// maximal sequence at that level or above is reversed. Each run keeps its own direction.
void ReorderRuns(std::vector<TextRun>& runs) {
  if (runs.empty()) return;
  int maxLevel = 0, minLevel = 255;
  for (const TextRun& r : runs) {
    maxLevel = std::max<int>(maxLevel, r.level);
    minLevel = std::min<int>(minLevel, r.level);
  }
  int lowestOdd = (minLevel & 1) ? minLevel : minLevel + 1;
  for (int level = maxLevel; level >= lowestOdd; --level) {
    size_t i = 0;
    while (i < runs.size()) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                   runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s, bool* valid) {
  std::u32string out;
  out.reserve(s.size());
  bool ok = true;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool good = len > 0 && i + len <= s.size();
    for (int k = 1; good && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) good = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (good && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      good = false;
    }
    if (!good) {
      ok = false;
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  if (valid) *valid = ok;
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

TextLayout LayoutText(FontSet& fonts, const TextLayoutRequest& req) {
  TextLayout layout;
  layout.bold = req.bold;
  layout.pixelSize = req.pixelSize;
  if (!fonts.ready() || req.pixelSize < 1) return layout;
  const int slot = FontSlotForAsset(req.font);
  layout.primary = fonts.Primary(slot, req.bold);
  TTF_Font* pf = fonts.Get(layout.primary, req.bold, req.pixelSize);
  if (!pf) return layout;
  layout.lineSkip = TTF_FontLineSkip(pf);
  layout.ascent = TTF_FontAscent(pf);
  layout.fontHeight = TTF_FontHeight(pf);

  bool valid = true;
  std::u32string all = DecodeUtf8(req.text, &valid);
  layout.invalidUtf8 = !valid;
  // Tabs read as spaces; other control characters would only draw as boxes.
  std::u32string clean;
  clean.reserve(all.size());
  for (char32_t c : all) {
    if (c == U'\t') {
      clean.push_back(U' ');
    } else if (c == U'\n' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0))) {
      clean.push_back(c);
    }
  }

  layout.rtl = req.uiRtl;
  if (!clean.empty()) {
    std::vector<FriBidiChar> chars(clean.begin(), clean.end());
    std::vector<FriBidiCharType> types(chars.size());
    fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(chars.size()),
                           types.data());
    const FriBidiParType dir =
        fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
    if (dir != FRIBIDI_PAR_ON) layout.rtl = dir == FRIBIDI_PAR_RTL;
  }

  size_t start = 0;
  while (start <= clean.size()) {
    size_t end = clean.find(U'\n', start);
    if (end == std::u32string::npos) end = clean.size();
    Para para;
    Analyse(fonts, slot, req.bold, layout.rtl,
            std::u32string_view(clean).substr(start, end - start), para,
            layout.missingGlyph);
    FindBreaks(para);
    Breaker breaker(fonts, para, layout.primary, req.bold, req.pixelSize);
    for (auto [a, b] : breaker.Lines(req.wrapWidth)) {
      TextLine line;
      line.runs = BuildRuns(para, a, b);
      ReorderRuns(line.runs);
      for (TextRun& r : line.runs) {
        r.x = line.width;
        r.width = RunWidth(fonts, r, layout.primary, req.bold, req.pixelSize);
        line.width += r.width;
      }
      layout.width = std::max(layout.width, line.width);
      layout.lines.push_back(std::move(line));
    }
    layout.brokeWord = layout.brokeWord || breaker.brokeWord();
    start = end + 1;
  }
  return layout;
}

int MeasureLayoutLine(FontSet& fonts, const TextLayout& layout, size_t line, bool shaped) {
  if (line >= layout.lines.size()) return 0;
  if (shaped) return layout.lines[line].width;
  int total = 0;
  for (const TextRun& r : layout.lines[line].runs) {
    TTF_Font* f = fonts.Get(r.font >= 0 ? r.font : layout.primary, layout.bold, layout.pixelSize);
    if (!f) continue;
    for (char32_t c : DecodeUtf8(r.text)) {
      if (IsIgnorable(c)) continue;
      int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
      if (TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy,
                             &advance) == 0) {
        total += advance;
      }
    }
  }
  return total;
}

SDL_Surface* RasteriseLayout(FontSet& fonts, const TextLayout& layout, HAlign align,
                             int* yOffset) {
  if (yOffset) *yOffset = 0;
  if (layout.lines.empty() || layout.primary < 0) return nullptr;
  const int px = layout.pixelSize;
  // Vertical extent: a fallback font may reach above or below the primary font's lines.
  int top = 0, bottom = layout.BlockHeight();
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    int lineTop = static_cast<int>(i) * layout.lineSkip;
    for (const TextRun& r : layout.lines[i].runs) {
      TTF_Font* f = fonts.Get(r.font >= 0 ? r.font : layout.primary, layout.bold, px);
      if (!f) continue;
      int y = lineTop + layout.ascent - TTF_FontAscent(f);
      top = std::min(top, y);
      bottom = std::max(bottom, y + TTF_FontHeight(f));
    }
  }
  const int w = std::max(1, layout.width);
  const int h = std::max(1, bottom - top);
  if (w > kMaxSurfaceSide || h > kMaxSurfaceSide) {
    Log::Error("text: label too large to draw (" + std::to_string(w) + "x" +
               std::to_string(h) + " px)");
    return nullptr;
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    Log::Error(std::string("text: cannot create a surface: ") + SDL_GetError());
    return nullptr;
  }
  // Transparent white, so blending white glyphs in keeps the colour white at the edges.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    int lx = align == HAlign::Left     ? 0
             : align == HAlign::Center ? (w - line.width) / 2
                                       : w - line.width;
    int lineTop = static_cast<int>(i) * layout.lineSkip - top;
    for (const TextRun& r : line.runs) {
      if (r.text.empty() || r.width <= 0) continue;
      TTF_Font* f = RunFont(fonts, r, layout.primary, layout.bold, px);
      if (!f) continue;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, r.text.c_str(), white);
      if (!glyphs) {
        Log::Error(std::string("text: rendering a run failed: ") + TTF_GetError());
        continue;
      }
      SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
      SDL_Rect dst{lx + r.x, lineTop + layout.ascent - TTF_FontAscent(f), glyphs->w, glyphs->h};
      SDL_BlitSurface(glyphs, nullptr, out, &dst);
      SDL_FreeSurface(glyphs);
    }
  }
  if (yOffset) *yOffset = -top;
  return out;
}

}  // namespace engine
