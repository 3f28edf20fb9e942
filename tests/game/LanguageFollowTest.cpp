#include <gtest/gtest.h>

#include <string>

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
