#include <gtest/gtest.h>

#include <string>

#include "game/actors/balloon.h"
#include "game/intro/FontChanger.h"
#include "game/stage/textFunc.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using game::textFunc;

namespace {

// The selected locale, the stored "language", the score's units, the texts and the fonts
// never tell two languages: whoever writes "language", all of them follow in the next frame.
struct LanguageFollow : GameFixture {
  void SetUp() override {
    auto& loc = t.engine.locale;
    loc.SetEntry("ko", "UI", "STRING_006", " \xEB\xAA\x85 \xEC\x95\x9E");  // 명 앞
    loc.SetEntry("de", "UI", "STRING_006", " voraus");
    loc.SetEntry("ar", "UI", "STRING_006", " \xD9\x82\xD8\xAF\xD8\xA7\xD9\x85\xD9\x83");
    LoadMain();
    ASSERT_NE(t.scene().FindComponent<game::FontChanger>(true), nullptr) << "the stage carries a selector";
    t.engine.clock.timeScale = 0;  // the crowd stands still: the position stays where it is set
  }
  std::string Score() { return t.scene().Find("score_text", true)->GetComponent<engine::TextLabel>()->text; }
  const engine::TextLabel* ScoreLabel() { return t.scene().Find("score_text", true)->GetComponent<engine::TextLabel>(); }
};

TEST_F(LanguageFollow, ChangingTheStoredLanguageMovesUnitsTextsAndFontsTogether) {
  t.engine.Step();
  EXPECT_EQ(t.engine.prefs().GetString("language"), "en");  // nothing was selected: English
  struct Case {
    const char* code;
    std::string score;
    const char* font;
    bool bold;
  };
  const Case cases[] = {
      {"ko", "3\xEC\x96\xB5" "9866\xEB\xA7\x8C" "1052 \xEB\xAA\x85 \xEC\x95\x9E", "ko", true},
      {"de", "398.661.052 voraus", "zh_ch", false},
      {"ar", "398,661,052 \xD9\x82\xD8\xAF\xD8\xA7\xD9\x85\xD9\x83", "ar", true},
      {"en", "398,661,052 ahead", "zh_ch", false},
  };
  for (const Case& c : cases) {
    textFunc::currentScore = 398661052;
    t.engine.prefs().SetString("language", c.code);
    t.engine.Step();
    ASSERT_TRUE(t.engine.locale.SelectedLocale());
    EXPECT_EQ(t.engine.locale.SelectedLocale()->code(), c.code);
    EXPECT_EQ(Score(), c.score) << c.code;
    EXPECT_EQ(ScoreLabel()->font, c.font) << c.code;
    EXPECT_EQ(ScoreLabel()->bold, c.bold) << c.code;
  }
  // A code without a locale keeps the selection, and the stored code is put back.
  textFunc::currentScore = 398661052;
  t.engine.prefs().SetString("language", "xx");
  t.engine.Step();
  EXPECT_EQ(t.engine.locale.SelectedLocale()->code(), "en");
  EXPECT_EQ(t.engine.prefs().GetString("language"), "en");
  EXPECT_EQ(Score(), "398,661,052 ahead");
}

}  // namespace

namespace {

// The balloon is rewritten in the new language at once, whether its message is on screen or
// still waiting for its frame: the greeting with the position in the language's own units,
// and a tutorial line. A message written by hand (a script's "set") is left as it is.
TEST_F(LanguageFollow, TheBalloonFollowsALanguageChangeAtOnce) {
  auto* fonts = t.scene().FindComponent<game::FontChanger>(true);
  auto* text = t.scene().Find("balloonText", true)->GetComponent<engine::TextLabel>();
  auto& loc = t.engine.locale;
  auto in = [&](const char* code, const char* key) {
    loc.SetSelectedLocale(engine::LocaleId::FromCode(code));
    std::string s = loc.GetLocalizedString(key);
    loc.SetSelectedLocale(engine::LocaleId::FromCode("en"));
    return s;
  };
  t.engine.Step();
  // The greeting names the start position, in English first and then in Japanese units.
  const int s = textFunc::currentScore;
  ASSERT_GE(s, 100000000);
  auto group3 = [](int v) { return std::string(v < 100 ? "0" : "") + (v < 10 ? "0" : "") + std::to_string(v); };
  const std::string en = std::to_string(s / 1000000) + "," + group3(s / 1000 % 1000) + "," + group3(s % 1000);
  for (int i = 0; i < 40; ++i) t.engine.Step();
  ASSERT_EQ(text->text, in("en", "STRING_004") + en + in("en", "STRING_005"));  // the greeting shows

  fonts->FontSelected(0);  // ja
  t.engine.Step();
  const std::string ja = in("ja", "STRING_004") + std::to_string(s / 100000000) + in("ja", "STRING_007") +
                         std::to_string(s / 10000 % 10000) + in("ja", "STRING_008") + std::to_string(s % 10000) +
                         in("ja", "STRING_005");
  EXPECT_EQ(text->text, ja);
  EXPECT_EQ(game::balloon::msg, ja);

  // A line posted but not shown yet comes up in the language chosen meanwhile.
  game::balloon::Compose([] { return engine::Locale().GetLocalizedString("STRING_009"); });
  game::balloon::showMsg = true;
  game::balloon::timer = static_cast<float>(t.engine.clock.frameCount + 5);
  fonts->FontSelected(10);  // ru
  for (int i = 0; i < 8; ++i) t.engine.Step();
  EXPECT_EQ(text->text, in("ru", "STRING_009"));

  // A message set by hand is not the balloon's to rewrite.
  game::balloon::msg = "hand-written";
  game::balloon::showMsg = true;
  game::balloon::timer = 0;
  t.engine.Step();
  fonts->FontSelected(2);  // en
  t.engine.Step();
  EXPECT_EQ(text->text, "hand-written");
}

}  // namespace
