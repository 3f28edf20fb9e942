#include "platform/backend/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/backend/sdl/TextLayout.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// Fonts as the game finds them; shared because opening the CJK collections is slow.
FontSet& Fonts() {
  static FontSet* fonts = [] {
    auto* f = new FontSet();
    f->Init();
    return f;
  }();
  return *fonts;
}

TextLayout Layout(const std::string& text, const std::string& font, int px = 32, int wrap = 0,
                  bool bold = false, bool uiRtl = false) {
  return LayoutText(Fonts(), {text, font, bold, px, wrap, uiRtl});
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Bounding box of pixels brighter than the black background, {0,0,0,0} if none.
SDL_Rect Ink(SDL_Surface* s, int threshold = 100) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      if (std::max({r, g, b}) > threshold) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  SDL_UnlockSurface(s);
  if (x1 < 0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

int OpaquePixels(SDL_Surface* s) {
  int n = 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      if (a > 128) ++n;
    }
  }
  SDL_UnlockSurface(s);
  return n;
}

bool HasError(const LogSink& sink, const std::string& text) {
  for (const LogLine& l : sink.Lines()) {
    if (l.level == LogLevel::Error && l.text == text) return true;
  }
  return false;
}

// A software renderer drawing into a plain surface, the way the offscreen backend draws.
class TextDrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void SetUp() override {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 600, 400, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    Log::SetSink(&sink_);
    sink_.echoErrors = false;
  }
  void TearDown() override {
    text_.reset();
    Log::SetSink(nullptr);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(target_);
  }
  TextRenderer& Text() {
    if (!text_) {
      text_ = std::make_unique<TextRenderer>(renderer_);
      EXPECT_TRUE(text_->Init());
    }
    return *text_;
  }
  void Clear() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  static DrawItem Label(const std::string& text, float x, float y, float w, float h) {
    DrawItem d;
    d.kind = DrawItem::Kind::Text;
    d.text = text;
    d.font = "zh_ch";
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.fontSize = 40;
    d.wrap = false;
    d.owner = 7;
    return d;
  }
  SDL_Rect DrawAlone(const DrawItem& d, float scale = 1, float ox = 0, float oy = 0) {
    Clear();
    Text().Draw(d, scale, ox, oy);
    SDL_RenderPresent(renderer_);
    return Ink(target_);
  }

  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextRenderer> text_;
  LogSink sink_;
};

TEST(TextFonts, AssetsOpenTheRightFaceOfTheRightFile) {
  struct Case {
    const char* asset;
    bool bold;
    const char* file;
    const char* family;
  } cases[] = {
      {"zh_ch", false, "NotoSansCJK-Regular.ttc", "Noto Sans CJK TC"},
      {"zh_ch", true, "NotoSansCJK-Bold.ttc", "Noto Sans CJK TC"},
      {"zh", false, "NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"},
      {"ja", true, "NotoSansCJK-Bold.ttc", "Noto Sans CJK JP"},
      {"ko", false, "NotoSansCJK-Regular.ttc", "Noto Sans CJK KR"},
      {"ar", false, "NotoSansArabic-Regular.ttf", "Noto Sans Arabic"},
      {"ar", true, "NotoSansArabic-Bold.ttf", "Noto Sans Arabic"},
      {"", false, "NotoSansCJK-Regular.ttc", "Noto Sans CJK TC"},
      {"klingon", false, "NotoSansCJK-Regular.ttc", "Noto Sans CJK TC"},
  };
  FontSet& fonts = Fonts();
  ASSERT_TRUE(fonts.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + (c.bold ? " bold" : ""));
    int slot = FontSlotForAsset(c.asset);
    EXPECT_NE(fonts.Path(slot, c.bold).find(c.file), std::string::npos) << fonts.Path(slot, c.bold);
    TTF_Font* f = fonts.Get(slot, c.bold, 20);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(TTF_FontFaceFamilyName(f), c.family);
    EXPECT_STREQ(TTF_FontFaceStyleName(f), c.bold ? "Bold" : "Regular");
  }
}

TEST(TextLayoutTest, ArabicIsShapedRightToLeftAndJoins) {
  TextLayout l = Layout("مرحبا", "ar", 48);
  ASSERT_EQ(l.lines.size(), 1u);
  ASSERT_EQ(l.lines[0].runs.size(), 1u);
  const TextRun& run = l.lines[0].runs[0];
  EXPECT_TRUE(l.rtl);
  EXPECT_TRUE(run.rtl());
  EXPECT_STREQ(run.script, "Arab");
  EXPECT_EQ(run.font, kFontAr);
  // Joined letters take other glyphs (and widths) than the isolated forms.
  int shaped = MeasureLayoutLine(Fonts(), l, 0, true);
  int unshaped = MeasureLayoutLine(Fonts(), l, 0, false);
  EXPECT_GT(shaped, 0);
  EXPECT_NE(shaped, unshaped);
}

TEST(TextLayoutTest, BidiRunsComeInVisualOrder) {
  struct Run {
    std::string text;
    bool rtl;
  };
  struct Case {
    std::string text;
    std::string font;
    bool uiRtl;
    bool paragraphRtl;
    std::vector<Run> visual;  // left to right, whitespace trimmed, blank runs skipped
  } cases[] = {
      {"لديك 395,120,000 منافس", "ar", false, true,
       {{"منافس", true}, {"395,120,000", false}, {"لديك", true}}},
      {"123 مرحبا", "ar", false, true, {{"مرحبا", true}, {"123", false}}},
      // The race plate: the position, then "ahead", read from the right.
      {"395,617,103 أمامك", "ar", true, true, {{"أمامك", true}, {"395,617,103", false}}},
      // A number after Arabic in a left-to-right sentence sits to the left of the Arabic.
      {"Score: مرحبا 42", "zh_ch", false, false,
       {{"Score:", false}, {"42", false}, {"مرحبا", true}}},
      // In a right-to-left UI a text without letters reads right to left too; one with
      // letters keeps their direction.
      {"abc", "zh_ch", true, false, {{"abc", false}}},
      {"?????", "ar", true, true, {{"?????", true}}},
      {"?????", "ar", false, false, {{"?????", false}}},
      {"12,345", "ar", true, true, {{"12,345", false}}},
      {"مرحبا", "ar", false, true, {{"مرحبا", true}}},
      {"Hello world", "zh_ch", false, false, {{"Hello world", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = Layout(c.text, c.font, 32, 0, false, c.uiRtl);
    EXPECT_EQ(l.rtl, c.paragraphRtl);
    ASSERT_EQ(l.lines.size(), 1u);
    std::vector<Run> got;
    int x = 0;
    for (const TextRun& r : l.lines[0].runs) {
      EXPECT_EQ(r.x, x);  // runs are laid out left to right without gaps
      x += r.width;
      if (!Trim(r.text).empty()) got.push_back({Trim(r.text), r.rtl()});
    }
    ASSERT_EQ(got.size(), c.visual.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.visual[i].text) << "run " << i;
      EXPECT_EQ(got[i].rtl, c.visual[i].rtl) << "run " << i;
    }
  }
}

TEST(TextLayoutTest, MissingGlyphsComeFromTheFirstFontThatHasThem) {
  struct Case {
    std::string text;
    std::string font;
    bool bold;
    int firstRunFont;
    bool missing;
  } cases[] = {
      {"μm/sec", "ko", false, kFontKo, false},
      {"한국어", "ar", false, kFontZhCh, false},
      {"한국어", "ar", true, kFontZhCh, false},
      {"こんにちは", "ar", false, kFontZhCh, false},
      {"مرحبا", "ja", false, kFontAr, false},
      {"Привет, мир", "zh_ch", false, kFontZhCh, false},
      {"Їжак і ґанок", "ko", false, kFontLatin, false},
      {"Score 100 점", "ar", false, kFontZhCh, false},
      {"\U00010000", "zh_ch", false, -1, true},  // Linear B: none of the game's fonts
  };
  FontSet& fonts = Fonts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + c.font);
    TextLayout l = Layout(c.text, c.font, 32, 0, c.bold);
    EXPECT_EQ(l.missingGlyph, c.missing);
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_FALSE(l.lines[0].runs.empty());
    EXPECT_EQ(l.lines[0].runs[0].font, c.firstRunFont);
    if (c.missing) continue;
    // Every character is drawn by a font that really has it: no boxes anywhere.
    for (const TextRun& r : l.lines[0].runs) {
      for (char32_t cp : DecodeUtf8(r.text)) {
        EXPECT_TRUE(fonts.Provides(r.font, c.bold, cp))
            << "U+" << std::hex << static_cast<uint32_t>(cp) << " in slot " << r.font;
      }
    }
  }
}

TEST(TextLayoutTest, WrapsWithinTheWidthWithoutLosingOrSplittingCharacters) {
  struct Case {
    std::string text;
    std::string font;
    int wrap;
  } cases[] = {
      {"The quick brown fox jumps over the lazy dog and keeps on running far away", "zh_ch", 260},
      {"这是一个很长的句子，用来测试中文在没有空格的情况下如何自动换行显示。", "zh", 200},
      {"今日はとても良い天気ですね。公園へ散歩に行きましょう。", "ja", 180},
      {"هذه جملة عربية طويلة لاختبار التفاف النص داخل الصندوق", "ar", 220},
      {"Pneumonoultramicroscopicsilicovolcanoconiosis", "zh_ch", 150},
      {"한국어 문장을 여러 줄로 나누어 표시합니다", "ko", 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = Layout(c.text, c.font, 32, c.wrap);
    EXPECT_GT(l.lines.size(), 1u);
    std::u32string got;
    for (const TextLine& line : l.lines) {
      EXPECT_LE(line.width, c.wrap);
      EXPECT_GT(line.width, 0);
      for (const TextRun& r : line.runs) {
        bool valid = false;
        got += DecodeUtf8(r.text, &valid);
        EXPECT_TRUE(valid);
      }
    }
    std::u32string want = DecodeUtf8(c.text);
    std::erase(want, U' ');
    std::erase(got, U' ');
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "characters lost or duplicated";
  }
}

TEST(TextLayoutTest, WordWrapIsGreedyAndKeepsWordsWhole) {
  const std::string text = "one two three four five six seven eight nine ten eleven twelve";
  const int wrap = 200;
  TextLayout l = Layout(text, "zh_ch", 32, wrap);
  ASSERT_GT(l.lines.size(), 2u);
  std::vector<std::string> lines;
  for (const TextLine& line : l.lines) {
    ASSERT_EQ(line.runs.size(), 1u);
    lines.push_back(line.runs[0].text);
  }
  std::string joined;
  for (const std::string& s : lines) {
    EXPECT_EQ(Trim(s), s) << "line starts or ends with a space";
    joined += (joined.empty() ? "" : " ") + s;
  }
  EXPECT_EQ(joined, text);
  // The next line's first word would not have fitted on the line before it.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
    TextLayout longer = Layout(lines[i] + " " + next, "zh_ch", 32);
    EXPECT_GT(longer.width, wrap) << lines[i] << " | " << next;
  }
}

TEST(TextLayoutTest, LineBreakingRules) {
  // Newlines always break, blank lines stay.
  TextLayout l = Layout("a\nb\n\nc", "zh_ch", 32);
  ASSERT_EQ(l.lines.size(), 4u);
  EXPECT_TRUE(l.lines[2].runs.empty());
  EXPECT_EQ(l.BlockHeight(), 3 * l.lineSkip + l.fontHeight);

  // Closing punctuation never starts a line, however the width falls.
  const std::string ja = "あいうえお、かきくけこ。さしすせそ";
  for (int wrap = 70; wrap <= 260; wrap += 7) {
    TextLayout w = Layout(ja, "ja", 32, wrap);
    for (size_t i = 1; i < w.lines.size(); ++i) {
      ASSERT_FALSE(w.lines[i].runs.empty());
      std::u32string first = DecodeUtf8(w.lines[i].runs.front().text);
      EXPECT_NE(first[0], U'、') << "wrap " << wrap;
      EXPECT_NE(first[0], U'。') << "wrap " << wrap;
    }
  }
}

// Numbers and words stay whole on one line at every width they fit in: a written-out
// number with its units and counter, a Japanese word with its endings and particle, a Korean
// word, an English number; lines still break (the cases are longer than the narrow widths).
TEST(TextLayoutTest, NumbersAndWordsAreNeverSplitAcrossLines) {
  struct Case {
    std::string text, font;
    std::vector<std::string> whole;
  } cases[] = {
      {"あなたの前には3億9610万2016匹のライバルがいます。", "ja", {"3億9610万2016匹", "ライバルが", "います。"}},
      {"それは君かも？タップして泳ごう！", "ja", {"泳ごう！", "タップして", "君かも？"}},
      {"くねくね泳ぎ レベル2 いぬかき レベル\u2060最大", "ja", {"レベル2", "レベル\u2060最大"}},
      // Chinese breaks between any two characters, as it is typeset, but not inside a number,
      // a Latin word or before closing punctuation.
      {"前面还有3亿9610万2016名对手，学会Turbo泳姿，加油！", "zh", {"3亿9610万2016名", "Turbo", "手，", "油！"}},
      {"前面還有3億9610萬2016名對手，加油！", "zh_ch", {"3億9610萬2016名", "手，", "油！"}},
      {"앞에 3억9610만2016명이 있어요. 헤엄쳐요!", "ko", {"3억9610만2016명이", "있어요.", "헤엄쳐요!"}},
      {"There are 250,000,000 swimmers ahead of you. Tap to swim!", "zh_ch", {"250,000,000", "swimmers", "swim!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int widest = 0, full = Layout(c.text, c.font, 32).width;
    for (const std::string& w : c.whole) widest = std::max(widest, Layout(w, c.font, 32).width);
    bool broke = false;
    for (int wrap = widest + 2; wrap < full; wrap += 5) {
      TextLayout l = Layout(c.text, c.font, 32, wrap);
      std::vector<std::string> lines;
      for (const TextLine& line : l.lines) {
        std::string s;
        for (const TextRun& r : line.runs) s += r.text;
        lines.push_back(s);
      }
      broke = broke || lines.size() > 1;
      for (const std::string& w : c.whole) {
        const bool onOneLine = std::any_of(lines.begin(), lines.end(), [&](const std::string& s) {
          return s.find(w) != std::string::npos;
        });
        std::string shown;
        for (const std::string& s : lines) shown += s + " / ";
        EXPECT_TRUE(onOneLine) << "\"" << w << "\" split at " << wrap << " px: " << shown;
      }
    }
    EXPECT_TRUE(broke) << "never wrapped";
  }
}

// A Japanese phrase wider than the line still breaks where the Unicode rules allow: between
// its letters, never before closing punctuation.
TEST(TextLayoutTest, AnOverlongPhraseBreaksBetweenLettersNotBeforePunctuation) {
  const std::string ja = "ぜんぶひらがなでかいたながいながいぶんしょう。";
  const int period = Layout("う。", "ja", 32).width;
  for (int wrap = period + 1; wrap < 300; wrap += 3) {
    TextLayout l = Layout(ja, "ja", 32, wrap);
    ASSERT_GT(l.lines.size(), 1u) << wrap;
    for (size_t i = 0; i < l.lines.size(); ++i) {
      EXPECT_LE(l.lines[i].width, wrap);
      if (i == 0) continue;
      ASSERT_FALSE(l.lines[i].runs.empty());
      EXPECT_NE(DecodeUtf8(l.lines[i].runs.front().text)[0], U'。') << "wrap " << wrap;
    }
  }
}

// The layout says when it had to break a word inside (a word wider than the line), so that
// the renderer can prefer a smaller size that keeps it whole.
TEST(TextLayoutTest, ReportsAWordBrokenInside) {
  struct Case {
    std::string text, font;
    int wrap;
    bool broken;
  } cases[] = {
      {"Pneumonoultramicroscopicsilicovolcanoconiosis", "zh_ch", 150, true},
      {"short words only here", "zh_ch", 150, false},
      {"ぜんぶひらがなでかいたながいながいぶんしょう。", "ja", 120, true},  // one phrase, wider than the line
      {"それは君かも？タップして泳ごう！", "ja", 200, false},
      {"这是一个很长的句子，用来测试中文。", "zh", 150, false},  // Chinese breaks between characters
      {"Pneumonoultramicroscopicsilicovolcanoconiosis", "zh_ch", 0, false},  // one line: no wrapping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Layout(c.text, c.font, 32, c.wrap).brokeWord, c.broken);
  }
}

TEST(TextLayoutTest, BadUtf8IsReplacedNotFatal) {
  TextLayout l = Layout("ab\xff\xc3" "cd\xe4\xb8", "zh_ch", 32);
  EXPECT_TRUE(l.invalidUtf8);
  ASSERT_EQ(l.lines.size(), 1u);
  std::u32string all;
  for (const TextRun& r : l.lines[0].runs) all += DecodeUtf8(r.text);
  EXPECT_EQ(all, U"ab\uFFFD\uFFFDcd\uFFFD\uFFFD");
  EXPECT_FALSE(Layout("ok", "zh_ch").invalidUtf8);
}

TEST_F(TextDrawTest, MeasureLineShapesArabicOnly) {
  TextRenderer& t = Text();
  EXPECT_NE(t.MeasureLine("مرحبا", "ar", false, 48, true), t.MeasureLine("مرحبا", "ar", false, 48, false));
  EXPECT_GT(t.MeasureLine("مرحبا", "ar", false, 48), 0);
  EXPECT_GT(t.MeasureLine("Hello", "zh_ch", true, 48), t.MeasureLine("Hello", "zh_ch", true, 24));
}

// Rows with solid ink in columns [x0, x1) of a surface: how tall the glyphs there are.
int InkRows(SDL_Surface* s, int x0, int x1) {
  int rows = 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    bool ink = false;
    for (int x = std::max(0, x0); x < std::min(s->w, x1) && !ink; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      ink = a > 128;
    }
    rows += ink;
  }
  SDL_UnlockSurface(s);
  return rows;
}

TEST_F(TextDrawTest, ArabicReadsFromTheRight) {
  // Meem followed by a long kashida: the letter must sit at the right end, the thin
  // stroke run off to the left.
  SDL_Surface* s = Text().RenderToSurface("مـــــــــــ", "ar", false, 48, 0xFFFFFFFF, 0, HAlign::Left);
  ASSERT_NE(s, nullptr);
  int left = InkRows(s, 0, s->w / 3), right = InkRows(s, s->w - s->w / 3, s->w);
  EXPECT_GT(right, 2 * left) << left << " " << right;
  SDL_FreeSurface(s);
}

TEST_F(TextDrawTest, RenderToSurfaceWrapsAndColours) {
  TextRenderer& t = Text();
  SDL_Surface* one = t.RenderToSurface("Hello", "zh_ch", false, 32, 0xFFFFFFFF, 0, HAlign::Left);
  ASSERT_NE(one, nullptr);
  SDL_Surface* s = t.RenderToSurface("The quick brown fox jumps over the lazy dog", "zh_ch", false,
                                     32, 0xFF0000FF, 200, HAlign::Center);
  ASSERT_NE(s, nullptr);
  EXPECT_LE(s->w, 200);
  EXPECT_GE(s->h, 2 * one->h);
  EXPECT_GT(OpaquePixels(s), 100);
  // Glyph pixels carry the requested colour.
  SDL_LockSurface(s);
  bool redOnly = true;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      if (a > 0 && (r != 255 || g != 0 || b != 0)) redOnly = false;
    }
  }
  SDL_UnlockSurface(s);
  EXPECT_TRUE(redOnly);
  SDL_FreeSurface(one);
  SDL_FreeSurface(s);
}

TEST_F(TextDrawTest, AlignsInItsBox) {
  const SDL_Rect box{100, 50, 400, 300};
  enum Edge { kLeft, kCentre, kRight };
  struct Case {
    std::string text;
    std::string font;
    HAlign h;
    VAlign v;
    bool uiRtl;
    Edge edge;  // where the ink should end up
    bool fixedAlign = false;  // a mirrored row's side, as given
  } cases[] = {
      {"Hello", "zh_ch", HAlign::Left, VAlign::Top, false, kLeft},
      {"Hello", "zh_ch", HAlign::Center, VAlign::Middle, false, kCentre},
      {"Hello", "zh_ch", HAlign::Right, VAlign::Bottom, false, kRight},
      {"مرحبا", "ar", HAlign::Left, VAlign::Top, false, kRight},  // RTL: its start is the right
      {"Hello", "zh_ch", HAlign::Left, VAlign::Top, true, kLeft},  // letters keep their own start
      {"?????", "zh_ch", HAlign::Left, VAlign::Top, true, kRight},  // no letters: the UI's start
      {"?????", "zh_ch", HAlign::Left, VAlign::Top, false, kLeft},
      {"مرحبا", "ar", HAlign::Right, VAlign::Middle, false, kRight},
      {"مرحبا", "ar", HAlign::Left, VAlign::Top, true, kLeft, true},  // a mirrored row's end
      {"364", "zh_ch", HAlign::Left, VAlign::Top, true, kLeft, true},
      {"Hello", "zh_ch", HAlign::Right, VAlign::Top, true, kRight, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " h" + std::to_string(static_cast<int>(c.h)) + " v" +
                 std::to_string(static_cast<int>(c.v)) + (c.uiRtl ? " rtl ui" : "") +
                 (c.fixedAlign ? " fixed" : ""));
    DrawItem d = Label(c.text, box.x, box.y, box.w, box.h);
    d.font = c.font;
    d.halign = c.h;
    d.valign = c.v;
    d.uiRtl = c.uiRtl;
    d.fixedAlign = c.fixedAlign;
    SDL_Rect ink = DrawAlone(d);
    ASSERT_GT(ink.w, 20);
    EXPECT_GE(ink.x, box.x);
    EXPECT_LE(ink.x + ink.w, box.x + box.w);
    EXPECT_GE(ink.y, box.y);
    EXPECT_LE(ink.y + ink.h, box.y + box.h);
    switch (c.edge) {
      case kLeft: EXPECT_LT(ink.x, box.x + 8); break;
      case kCentre: EXPECT_NEAR(ink.x + ink.w / 2.0, box.x + box.w / 2.0, 4); break;
      case kRight: EXPECT_GT(ink.x + ink.w, box.x + box.w - 8); break;
    }
    switch (c.v) {
      case VAlign::Top: EXPECT_LT(ink.y, box.y + 0.8 * d.fontSize); break;
      case VAlign::Middle: EXPECT_NEAR(ink.y + ink.h / 2.0, box.y + box.h / 2.0, 12); break;
      case VAlign::Bottom: EXPECT_GT(ink.y + ink.h, box.y + box.h - 25); break;
    }
  }
}

TEST_F(TextDrawTest, ScaleAndOriginMapCanvasToWindow) {
  DrawItem d = Label("Hello", 100, 100, 400, 100);
  SDL_Rect full = DrawAlone(d, 1.0f);
  SDL_Rect half = DrawAlone(d, 0.5f, 20, 10);
  EXPECT_NEAR(half.x, 20 + (full.x) / 2.0, 3);
  EXPECT_NEAR(half.y, 10 + (full.y) / 2.0, 3);
  EXPECT_NEAR(half.w, full.w / 2.0, 4);
}

TEST_F(TextDrawTest, ClipRectLimitsDrawingAndIsRestored) {
  DrawItem d = Label("WWWWWWWWWWWW", 50, 50, 500, 100);
  d.clip = {50, 50, 60, 100};
  SDL_Rect ink = DrawAlone(d);
  ASSERT_GT(ink.w, 0);
  EXPECT_LE(ink.x + ink.w, 110);
  EXPECT_FALSE(SDL_RenderIsClipEnabled(renderer_));

  // A clip the caller set stays in force and comes back afterwards.
  SDL_Rect outer{0, 0, 80, 400};
  SDL_RenderSetClipRect(renderer_, &outer);
  d.clip = {0, 0, 600, 400};
  ink = DrawAlone(d);
  EXPECT_LE(ink.x + ink.w, 80);
  SDL_Rect after;
  SDL_RenderGetClipRect(renderer_, &after);
  EXPECT_TRUE(SDL_RenderIsClipEnabled(renderer_));
  EXPECT_TRUE(SDL_RectEquals(&after, &outer));
  SDL_RenderSetClipRect(renderer_, nullptr);
}

TEST_F(TextDrawTest, ShrinksToFitItsBox) {
  DrawItem line = Label("A title far too long for its box", 20, 20, 200, 100);
  line.fontSize = 60;
  EXPECT_GT(DrawAlone(line).w, 200);
  line.minFontSize = 10;
  SDL_Rect ink = DrawAlone(line);
  EXPECT_LE(ink.w, 200);
  EXPECT_GT(ink.w, 150);  // shrunk only as far as needed

  DrawItem para = Label("Many words that wrap onto more lines than the box can hold at this size",
                        20, 20, 300, 120);
  para.wrap = true;
  para.fontSize = 60;
  para.minFontSize = 8;
  ink = DrawAlone(para);
  EXPECT_GT(ink.h, 40);
  EXPECT_LE(ink.y + ink.h, 20 + 120);
  EXPECT_LE(ink.x + ink.w, 20 + 300);
}

// A title allowed two lines wraps at its full size before it shrinks; one too long for two
// lines at full size (or with a word wider than the box) shrinks only as far as it must, on
// at most two lines; a short one stays one line at full size.
TEST_F(TextDrawTest, ATitleWrapsAtFullSizeBeforeItShrinks) {
  if (!Text().Ready()) GTEST_SKIP() << "no font installed";
  const TextLayout line = Layout("Самые", "zh_ch", 44);  // the height of one line at 44 px
  struct Case {
    std::string text;
    int lines;        // lines drawn
    bool fullSize;    // at the label's size
  } cases[] = {
      {"Вода как мёд", 1, true},
      {"Самые маленькие живые существа", 2, true},
      {"Самые маленькие живые существа на всей нашей планете", 2, false},
      // A word wider than the box at full size: smaller, rather than broken inside.
      {"Schwimmstilbeschreibung Stufe 1", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DrawItem d = Label(c.text, 10, 10, 440, 2 * line.lineSkip + 4);
    d.fontSize = 44;
    d.minFontSize = 24;
    d.maxLines = 2;
    d.owner = 9;
    TextRenderer::Placement p;
    ASSERT_TRUE(Text().Place(d, 1, 0, 0, p));
    EXPECT_LE(p.dst.w, 440);
    if (c.fullSize) {
      // One line of 44 px, or two: the texture is as tall as that many lines at full size.
      EXPECT_NEAR(p.dst.h, (c.lines - 1) * line.lineSkip + line.fontHeight, 8);
    } else {
      EXPECT_LT(p.dst.h, line.lineSkip + line.fontHeight - 8);  // smaller than two full lines
      EXPECT_GT(p.dst.h, 2 * 24);                               // two lines, not below the floor
    }
  }
  // Without maxLines the same title shrinks onto one line, as before.
  DrawItem single = Label(cases[1].text, 10, 10, 440, 2 * line.lineSkip + 4);
  single.fontSize = 44;
  single.minFontSize = 24;
  TextRenderer::Placement p;
  ASSERT_TRUE(Text().Place(single, 1, 0, 0, p));
  EXPECT_LT(p.dst.h, line.fontHeight);
}

TEST_F(TextDrawTest, CacheRasterisesOnlyOnChange) {
  TextRenderer& t = Text();
  DrawItem a = Label("Score 100", 0, 0, 300, 60);
  DrawItem b = Label("Best 900", 0, 100, 300, 60);  // same owner, same style
  const int64_t start = t.rasterCount();
  for (int i = 0; i < 100; ++i) {
    t.Draw(a, 1, 0, 0);
    t.Draw(b, 1, 0, 0);
    t.EndFrame();
  }
  EXPECT_EQ(t.rasterCount() - start, 2);

  // Colour and position are applied at draw time.
  a.color = {1, 0, 0, 1};
  a.x = 40;
  Clear();
  t.Draw(a, 1, 0, 0);
  SDL_RenderPresent(renderer_);
  SDL_Rect ink = Ink(target_);
  ASSERT_GT(ink.w, 0);
  EXPECT_GE(ink.x, 40);
  {
    SDL_LockSurface(target_);
    Uint8 r, g, bl;
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(target_->pixels) +
                                                      (ink.y + ink.h / 2) * target_->pitch);
    int reddest = 0;
    for (int x = ink.x; x < ink.x + ink.w; ++x) {
      SDL_GetRGB(row[x], target_->format, &r, &g, &bl);
      if (r > reddest) reddest = r;
      EXPECT_EQ(g, 0);
    }
    EXPECT_GT(reddest, 200);
    SDL_UnlockSurface(target_);
  }
  t.Draw(b, 1, 0, 0);
  t.EndFrame();
  EXPECT_EQ(t.rasterCount() - start, 2);

  // A changing label redraws once per change; its neighbour is left alone.
  for (int i = 0; i < 10; ++i) {
    a.text = "Score " + std::to_string(101 + i);
    t.Draw(a, 1, 0, 0);
    t.Draw(b, 1, 0, 0);
    t.EndFrame();
  }
  EXPECT_EQ(t.rasterCount() - start, 12);

  // A new scale is a new pixel size.
  t.Draw(b, 2, 0, 0);
  EXPECT_EQ(t.rasterCount() - start, 13);

  // Labels gone for a while are dropped and drawn afresh when they come back.
  for (int i = 0; i < 130; ++i) t.EndFrame();
  t.Draw(b, 2, 0, 0);
  EXPECT_EQ(t.rasterCount() - start, 14);

  // Labels without an owner are cached by their content.
  DrawItem c = Label("anon one", 0, 0, 300, 60), e = Label("anon two", 0, 0, 300, 60);
  c.owner = e.owner = 0;
  for (int i = 0; i < 50; ++i) {
    t.Draw(c, 1, 0, 0);
    t.Draw(e, 1, 0, 0);
    t.EndFrame();
  }
  EXPECT_EQ(t.rasterCount() - start, 16);
}

TEST_F(TextDrawTest, RefusesBadItems) {
  TextRenderer& t = Text();
  const int64_t start = t.rasterCount();
  DrawItem d = Label("Hello", 0, 0, 100, 50);
  for (float size : {0.0f, -5.0f, NAN, INFINITY}) {
    d.fontSize = size;
    Clear();
    t.Draw(d, 1, 0, 0);
  }
  d = Label("Hello", NAN, 0, 100, 50);
  t.Draw(d, 1, 0, 0);
  EXPECT_EQ(t.rasterCount(), start);
  EXPECT_TRUE(HasError(sink_, "text: bad position for \"Hello\""));
  EXPECT_TRUE(HasError(sink_, "text: bad font size 0.000000 at scale 1.000000 for \"Hello\""));
  DrawItem sprite = Label("Hello", 0, 0, 100, 50);
  sprite.kind = DrawItem::Kind::Sprite;
  EXPECT_EQ(DrawAlone(sprite).w, 0);
  d = Label("Hello", 0, 0, 100, 50);
  d.font = "nope";
  EXPECT_GT(DrawAlone(d).w, 0);
  EXPECT_TRUE(HasError(sink_, "text: unknown font 'nope', using zh_ch"));
  d = Label("ab\xff", 0, 0, 100, 50);
  EXPECT_GT(DrawAlone(d).w, 0);
  EXPECT_TRUE(HasError(sink_, "text: invalid UTF-8 in \"ab\uFFFD\""));
}

TEST_F(TextDrawTest, MissingFontsAreReportedAndTextStillShows) {
  // This machine without Noto Sans Arabic, and without the bold CJK collection.
  FontLookup lookup = [](const std::string& family, bool bold) {
    if (family == "Noto Sans Arabic") return FontFile{};
    if (bold && family.rfind("Noto Sans CJK", 0) == 0) return FontFile{};
    return FontconfigLookup(family, bold);
  };
  text_ = std::make_unique<TextRenderer>(renderer_, lookup);
  ASSERT_TRUE(text_->Init());
  for (const char* line :
       {"font 'Noto Sans Arabic' (regular) not found: install the Debian package fonts-noto-core",
        "font 'Noto Sans Arabic' (bold) not found: install the Debian package fonts-noto-core",
        "font 'Noto Sans CJK TC' (bold) not found: install the Debian package fonts-noto-cjk",
        "font 'Noto Sans CJK KR' (bold) not found: install the Debian package fonts-noto-cjk"}) {
    EXPECT_TRUE(HasError(sink_, line)) << line;
  }
  int notFound = 0;
  for (const LogLine& l : sink_.Lines()) notFound += l.text.find("not found") != std::string::npos;
  EXPECT_EQ(notFound, 6);  // Arabic x2, four CJK bold faces
  EXPECT_EQ(text_->FontPath("ar", false), text_->FontPath("zh_ch", false));
  EXPECT_EQ(text_->FontPath("zh_ch", true), text_->FontPath("zh_ch", false));

  DrawItem d = Label("Hello 123", 0, 0, 400, 100);
  d.font = "ar";
  d.bold = true;
  EXPECT_GT(DrawAlone(d).w, 50);
}

TEST_F(TextDrawTest, NoFontsAtAllDrawsNothingAndSaysSo) {
  text_ = std::make_unique<TextRenderer>(renderer_, [](const std::string&, bool) { return FontFile{}; });
  EXPECT_FALSE(text_->Init());
  int notFound = 0;
  for (const LogLine& l : sink_.Lines()) notFound += l.text.find("not found") != std::string::npos;
  EXPECT_EQ(notFound, 2 * kFontSlotCount);
  EXPECT_EQ(DrawAlone(Label("Hello", 0, 0, 100, 50)).w, 0);
  EXPECT_EQ(text_->RenderToSurface("Hello", "zh_ch", false, 20, 0xFFFFFFFF, 0, HAlign::Left), nullptr);
  EXPECT_EQ(text_->FontPath("zh_ch", false), "");
}

// Fonts looked up in the background: the first draw waits for them; the missing ones are
// logged from the main thread then, once, and a machine without any draws no text silently.
TEST_F(TextDrawTest, FontsLookedUpInTheBackgroundAreThereAtTheFirstDraw) {
  FontLookup noArabic = [](const std::string& family, bool bold) {
    return family == "Noto Sans Arabic" ? FontFile{} : FontconfigLookup(family, bold);
  };
  text_ = std::make_unique<TextRenderer>(renderer_, noArabic);
  text_->InitInBackground();
  const int drawn = DrawAlone(Label("Hello 123", 0, 0, 400, 100)).w;
  if (!text_->Ready()) GTEST_SKIP() << "no font installed";
  EXPECT_GT(drawn, 50);
  int notFound = 0;
  for (const LogLine& l : sink_.Lines()) notFound += l.text.find("not found") != std::string::npos;
  EXPECT_EQ(notFound, 2);
  EXPECT_EQ(text_->FontPath("ar", false), text_->FontPath("zh_ch", false));

  text_ = std::make_unique<TextRenderer>(renderer_, [](const std::string&, bool) { return FontFile{}; });
  sink_.Clear();
  text_->InitInBackground();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawAlone(Label("Hello", 0, 0, 100, 50)).w, 0);
  EXPECT_FALSE(text_->Ready());
  notFound = 0;
  for (const LogLine& l : sink_.Lines()) notFound += l.text.find("not found") != std::string::npos;
  EXPECT_EQ(notFound, 2 * kFontSlotCount);
  EXPECT_FALSE(HasError(sink_, "text: no fonts (TextRenderer::Init failed or was not called); labels are not drawn"));
  // Destroyed while still looking: the lookup is waited for.
  text_ = std::make_unique<TextRenderer>(renderer_);
  text_->InitInBackground();
  text_.reset();
}

}  // namespace
}  // namespace engine
