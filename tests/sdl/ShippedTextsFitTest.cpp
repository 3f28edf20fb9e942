// Every shipped text, composed as the game shows it, laid out with the window's text layout at
// its label's size in every language: it must fit the label's box, shrinking no further than
// the label allows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/actors/balloon.h"
#include "game/scenes/GameScenes.h"
#include "game/settings/settingsPanel.h"
#include "game/state/GameState.h"
#include "game/intro/FontChanger.h"
#include "game/stores/Dictionary.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "game/stage/RaceText.h"
#include "platform/ui/ScenePass.h"
#include "platform/backend/sdl/TextFonts.h"
#include "platform/backend/sdl/TextLayout.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace engine;

// Fonts as the game finds them; shared because opening the CJK collections is slow.
FontSet& Fonts() {
  static FontSet* fonts = [] {
    auto* f = new FontSet();
    f->Init();
    return f;
  }();
  return *fonts;
}

// The draw item of a label as the renderer receives it, in canvas units (the layout below
// runs at one pixel per canvas unit, the size the game is designed at).
const DrawItem* ItemOf(const DrawList& list, const SceneObject& o) {
  for (const DrawItem& d : list.items)
    if (d.kind == DrawItem::Kind::Text && d.owner == o.id()) return &d;
  return nullptr;
}

// "" when the text fits, else why not. The renderer's rule: a wrapped text fits the box's
// height, a single line its width, at the label's size or any size down to its minimum; a
// title allowed more lines fits on one line or on that many within the box. Titles never
// shrink below the readable floor of the stores.
std::string Misfit(const DrawItem& d) {
  const int boxW = static_cast<int>(std::lround(d.w)), boxH = static_cast<int>(std::lround(d.h));
  const int px = static_cast<int>(std::lround(d.fontSize));
  const int minPx = d.minFontSize > 0 ? static_cast<int>(std::lround(d.minFontSize)) : px;
  if (!d.wrap && d.maxLines > 1) {
    if (minPx < 24) return "a title's smallest size " + std::to_string(minPx) + " is below 24";
    TextLayout one = LayoutText(Fonts(), {d.text, d.font, d.bold, minPx, 0, false});
    if (!one.lines.empty() && !one.missingGlyph && one.width <= boxW) return "";
    TextLayout l = LayoutText(Fonts(), {d.text, d.font, d.bold, minPx, boxW, false});
    if (l.lines.empty()) return "no font";
    if (l.brokeWord) return "a word is broken inside at " + std::to_string(minPx) + " px";
    if (static_cast<int>(l.lines.size()) <= d.maxLines && l.width <= boxW && l.BlockHeight() <= boxH && !l.missingGlyph)
      return "";
    return std::to_string(l.lines.size()) + " line(s) of " + std::to_string(l.width) + " x " +
           std::to_string(l.BlockHeight()) + " at " + std::to_string(minPx) + " px in a box of " +
           std::to_string(boxW) + " x " + std::to_string(boxH) + " (at most " + std::to_string(d.maxLines) + ")";
  }
  TextLayout l = LayoutText(Fonts(), {d.text, d.font, d.bold, minPx, d.wrap ? boxW : 0, false});
  if (l.lines.empty()) return "no font";
  if (l.missingGlyph) return "a character has no installed font";
  if (l.brokeWord) return "a word is broken inside at " + std::to_string(minPx) + " px";
  if (l.width > boxW || l.BlockHeight() > boxH)
    return std::to_string(l.lines.size()) + " line(s) of " + std::to_string(l.width) + " x " +
           std::to_string(l.BlockHeight()) + " at " + std::to_string(minPx) + " px in a box of " +
           std::to_string(boxW) + " x " + std::to_string(boxH);
  return "";
}

// The game's scenes with the shipped string tables, on a fresh set of class-level fields.
class ShippedTextsFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ResetClassFields();
    game::RegisterGameScenes(t.engine);
    ASSERT_TRUE(t.engine.locale.LoadTables(AssetDir() + "/strings"));
  }
  void TearDown() override { game::ResetClassFields(); }
  TestEngine t;
};

TEST_F(ShippedTextsFitTest, ShippedTextsFitTheirLabels) {
  if (!Fonts().ready()) GTEST_SKIP() << "no font installed";
  t.engine.LoadScene("main");
  t.engine.Step();
  Scene& s = t.scene();
  auto* st = s.FindComponent<game::store>(true);
  auto* bl = s.FindComponent<game::balloon>(true);
  ASSERT_NE(st, nullptr);
  ASSERT_NE(bl, nullptr);
  st->OpenStore();
  s.FindComponent<game::swimStore>(true)->OpenStore();
  bl->Show("-");
  // The dictionary's list and a page, both drawn.
  auto* dic = s.FindComponent<game::Dictionary>(true);
  ASSERT_NE(dic, nullptr);
  dic->OpenStore();
  dic->OpenPage(0);
  auto label = [&](const std::string& name) -> TextLabel* {
    SceneObject* o = s.Find(name, true);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->GetComponent<TextLabel>() : nullptr;
  };

  for (const std::string& code : Localization::Codes()) {
    SCOPED_TRACE(code);
    t.engine.locale.SetSelectedLocale(LocaleId::FromCode(code));
    // Each language's font and weight, as the game sets them.
    if (auto* fonts = s.FindComponent<game::FontChanger>(true)) fonts->ChangeFonts();
    auto get = [&](const std::string& key) { return t.engine.locale.GetLocalizedString(key); };
    const bool units = code == "ko" || code == "ja" || code == "zh";
    const std::string position = units ? "3" + get("STRING_007") + "9512" + get("STRING_008") : "395,120,000";
    std::vector<std::pair<std::string, std::string>> cases;  // label, text
    for (int i = 1; i <= 5; ++i) {
      const std::string row = std::to_string(i - 1), title = get("GetItem_" + std::to_string(i));
      cases.push_back({"storeTitleText" + row, game::FormatText("StoreLevelMax", {title})});
      cases.push_back({"storeTitleText" + row, game::FormatText("StoreLevelFormat", {title, "148"})});
      cases.push_back({"storeButtonText" + row, game::PriceText(386360)});
      cases.push_back({"storeButtonText" + row, get("StoreMax")});
    }
    for (int i = 0; i < 10; ++i) {
      const std::string row = std::to_string(i), name = get("storeName_" + row);
      cases.push_back({"swimTitleText" + row, game::FormatText("SwimLevelFormat", {name, "3"})});
      cases.push_back({"swimTitleText" + row, game::FormatText("SwimLevelMax", {name})});
      cases.push_back({"swimButtonText" + row, game::PriceText(215560)});
      cases.push_back({"swimButtonText" + row, get("SwimMax")});
    }
    cases.push_back({"point_text", game::PointsText(2147483647)});
    cases.push_back({"storePointText", game::PointsText(2147483647)});
    cases.push_back({"speed_text", game::SpeedLabelText(12345.67f)});
    cases.push_back({"overpass_text", game::RateText(1999998)});
    cases.push_back({"score_text", game::PositionPlateText(1, "1")});
    cases.push_back({"dicButtonText", get("DicNew")});
    cases.push_back({"storeSubtitleText0", get("GetItem_6")});
    cases.push_back({"storeSubtitleText1", get("GetItem_7") + "10" + get("GetItem_8")});
    cases.push_back({"storeSubtitleText2", get("GetItem_9") + "10" + get("GetItem_10")});
    cases.push_back({"storeSubtitleText3", get("GetItem_11") + "100"});
    cases.push_back({"storeSubtitleText4", get("GetItem_12")});
    cases.push_back({"score_text", position + get("STRING_006")});
    cases.push_back({"balloonText", get("STRING_004") + position + get("STRING_005")});
    for (int i = 9; i <= 18; ++i) cases.push_back({"balloonText", get("STRING_0" + std::to_string(i / 10) + std::to_string(i % 10))});
    cases.push_back({"dicButtonText", get("GetDicButtonText")});
    for (int k = 0; k < game::Dictionary::kEntries; ++k) {
      const std::string n = std::to_string(k);
      cases.push_back({"dicTitle", get("dicName_" + n)});
      cases.push_back({"dicSubtitle", get("dicInfo_" + n)});
      cases.push_back({"noticeTitle", "[ " + get("dicName_" + n) + " ]"});
      cases.push_back({"noticeInfo", get("dicInfo_" + n)});
      cases.push_back({"pageTitle", get("dicName_" + n)});
      cases.push_back({"pageContents", get("dicFullInfo_" + n)});  // the page scrolls over this box
    }

    for (const auto& [name, text] : cases) {
      TextLabel* l = label(name);
      if (!l) continue;
      l->text = text;
      DrawList list;
      engine::BuildDrawList(t.engine, list);
      const DrawItem* d = ItemOf(list, l->object());
      ASSERT_NE(d, nullptr) << name << " is not drawn";
      EXPECT_EQ(Misfit(*d), "") << name << ": " << text;
    }
  }
}

// The opening story's captions and the intro's other texts, in every language.
TEST_F(ShippedTextsFitTest, IntroTextsFitTheirLabels) {
  if (!Fonts().ready()) GTEST_SKIP() << "no font installed";
  t.engine.LoadScene("intro");
  t.engine.Step();
  Scene& s = t.scene();
  // Every label on screen at once, so that each is drawn and reads its text.
  for (const auto& o : s.objects())
    if (o->GetComponent<TextLabel>())
      for (SceneObject* p = o.get(); p; p = p->parent()) p->SetActive(true);
  for (const std::string& code : Localization::Codes()) {
    SCOPED_TRACE(code);
    t.engine.locale.SetSelectedLocale(LocaleId::FromCode(code));
    if (auto* fonts = s.FindComponent<game::FontChanger>(true)) fonts->ChangeFonts();
    t.engine.Step();  // localized labels read their texts again
    int captions = 0;
    for (const auto& o : s.objects()) {
      TextLabel* l = o->GetComponent<TextLabel>();
      if (!l || l->text.empty() || o->Path().find("/lang_") != std::string::npos) continue;
      captions += o->name() == "caption";
      DrawList list;
      engine::BuildDrawList(t.engine, list);
      const DrawItem* d = ItemOf(list, *o);
      ASSERT_NE(d, nullptr) << o->Path() << " is not drawn";
      EXPECT_EQ(Misfit(*d), "") << o->Path() << ": " << l->text;
    }
    EXPECT_EQ(captions, 4);
  }
}

// The hidden entries' and styles' "?????" have no letter to take a direction from: in Arabic
// they start at the right like every other title there, elsewhere at the left.
TEST_F(ShippedTextsFitTest, TitlesWithoutLettersFollowTheLanguagesDirection) {
  if (!Fonts().ready()) GTEST_SKIP() << "no font installed";
  t.engine.LoadScene("main");
  t.engine.Step();
  Scene& s = t.scene();
  s.FindComponent<game::Dictionary>(true)->OpenStore();
  s.FindComponent<game::swimStore>(true)->OpenStore();
  t.engine.Step();
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    t.engine.locale.SetSelectedLocale(LocaleId::FromCode(code));
    DrawList list;
    engine::BuildDrawList(t.engine, list);
    for (const char* name : {"dicTitle", "dicButtonText", "swimTitleText1", "swimButtonText2"}) {
      SCOPED_TRACE(name);
      const SceneObject* o = s.Find(name, true);
      ASSERT_NE(o, nullptr);
      const DrawItem* d = ItemOf(list, *o);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->text, "?????");
      EXPECT_EQ(d->uiRtl, std::string(code) == "ar");
      TextLayout l = LayoutText(Fonts(), {d->text, d->font, d->bold, 40, 0, d->uiRtl});
      EXPECT_EQ(l.rtl, std::string(code) == "ar");  // a right-to-left paragraph starts at the right
    }
  }
}

// Texts side by side in one row never share room: a long text that fills its box still
// leaves a gap to the next one (each box is checked to fit its text above).
TEST_F(ShippedTextsFitTest, SiblingLabelsDoNotOverlap) {
  for (const char* scene : {"main", "final", "intro"}) {
    SCOPED_TRACE(scene);
    t.engine.LoadScene(scene);
    t.engine.Step();
    for (const auto& o : t.scene().objects()) {
      std::vector<const SceneObject*> labels;
      for (const SceneObject* c : o->children())
        if (c->activeSelf() && c->GetComponent<TextLabel>()) labels.push_back(c);  // one caption per language shows
      for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) {
          const Rect a = labels[i]->rect, b = labels[j]->rect;
          const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
          EXPECT_TRUE(apart) << labels[i]->Path() << " and " << labels[j]->Path();
        }
    }
  }
}

// The final stage's credits and statistics, the review prompt and the achievements view, in
// every language: every label the scenes name a text for, with the longest values they show.
TEST_F(ShippedTextsFitTest, EndingPromptAndAchievementTextsFitTheirLabels) {
  if (!Fonts().ready()) GTEST_SKIP() << "no font installed";
  for (const char* scene : {"final", "main"}) {
    SCOPED_TRACE(scene);
    t.engine.LoadScene(scene);
    t.engine.Step();
    Scene& s = t.scene();
    // Everything that may show, on screen at once.
    for (const char* name : {"creditBG", "AskForReview", "board2", "box"})
      if (SceneObject* o = s.Find(name, true)) o->SetActive(true);
    if (SceneObject* credits = s.Find("creditText", true)) credits->rect.y = 0;
    for (const std::string& code : Localization::Codes()) {
      SCOPED_TRACE(code);
      t.engine.locale.SetSelectedLocale(LocaleId::FromCode(code));
      t.engine.Step();  // localized labels read their texts again
      std::vector<std::pair<TextLabel*, std::string>> cases;
      for (const auto& o : s.objects()) {
        TextLabel* l = o->GetComponent<TextLabel>();
        const std::string path = o->Path();
        const bool ours = path.find("creditText") != std::string::npos || path.find("AskForReview") != std::string::npos ||
                          path.find("achievements") != std::string::npos;
        if (!l || !ours) continue;
        std::string text = l->text;
        if (o->name() == "playTimeText") text = game::PlayTimeText(2147483647);
        if (o->name() == "totalClickText" || o->name() == "killText" || o->name() == "rebornText")
          text = game::FigureText(int64_t{2147483647});
        if (o->name() == "state") text = t.engine.locale.GetLocalizedString("AchievementNotDone").size() >
                                                 t.engine.locale.GetLocalizedString("AchievementDone").size()
                                             ? t.engine.locale.GetLocalizedString("AchievementNotDone")
                                             : t.engine.locale.GetLocalizedString("AchievementDone");
        if (o->name() == "name") {
          // The longest trivia name of the eleven achievements.
          for (int k = 0; k <= 10; ++k) {
            std::string n = t.engine.locale.GetLocalizedString("dicName_" + std::to_string(k));
            if (n.size() > text.size()) text = n;
          }
        }
        cases.push_back({l, text});
      }
      ASSERT_FALSE(cases.empty());
      for (auto& [l, text] : cases) {
        l->text = text;
        DrawList list;
        engine::BuildDrawList(t.engine, list);
        const DrawItem* d = ItemOf(list, l->object());
        ASSERT_NE(d, nullptr) << l->object().Path() << " is not drawn";
        EXPECT_EQ(Misfit(*d), "") << l->object().Path() << ": " << text;
      }
    }
  }
}

}  // namespace

namespace {

// The band over every scene that says a save was restored or is not being saved: one line, in
// every language, with the longest time text the restore notice carries.
TEST_F(ShippedTextsFitTest, SaveNoticesFitTheirBand) {
  if (!Fonts().ready()) GTEST_SKIP() << "no font installed";
  t.engine.LoadScene("main");
  t.engine.Step();
  ASSERT_EQ(t.engine.locale.AvailableLocales().size(), 11u);
  for (const auto& id : t.engine.locale.AvailableLocales()) {
    SCOPED_TRACE(id.code());
    t.engine.locale.SetSelectedLocale(id);
    for (const char* key : {"SaveUnavailable", "SaveRestored", "SaveFailingReadOnly", "SaveFailingDiskFull",
                            "SaveFailingInUse", "SaveFailingOther", "SaveFileLoaded", "SaveFileRefused",
                            "SaveFileNotWritable"}) {
      SCOPED_TRACE(key);
      t.engine.noticeKey = key;
      t.engine.Step();
      DrawList list;
      engine::BuildDrawList(t.engine, list);
      ASSERT_FALSE(list.items.empty());
      DrawItem d = list.items.back();  // the notice's text comes last
      ASSERT_EQ(d.kind, DrawItem::Kind::Text);
      ASSERT_EQ(d.text, t.engine.locale.GetLocalizedString(key));
      if (size_t at = d.text.find("{0}"); at != std::string::npos) d.text.replace(at, 3, "2026-12-31 23:59");
      EXPECT_EQ(Misfit(d), "") << d.text;
    }
  }
  t.engine.noticeKey.clear();
}

}  // namespace

namespace {

// The settings panel's file row (shown where the platform offers files, as in the browser):
// both captions fit their buttons in every language, and the row lies inside the card, under
// the last language button.
TEST_F(ShippedTextsFitTest, TheSettingsFileRowFitsInEveryLanguage) {
  if (!Fonts().ready()) GTEST_SKIP() << "no font installed";
  game::SaveFiles() = {[] {}, [] {}};
  struct Reset {
    ~Reset() { game::SaveFiles() = {}; }
  } reset;
  t.engine.LoadScene("main");
  t.engine.Step();
  Scene& s = t.scene();
  s.FindComponent<game::settingsPanel>(true)->Open();
  t.engine.Step();
  const SceneObject* row = s.Find("fileRow", true);
  ASSERT_NE(row, nullptr);
  const Rect card = row->parent()->AbsoluteRect(), r = row->AbsoluteRect();
  const Rect last = s.Find("lang_ru", true)->AbsoluteRect();
  EXPECT_TRUE(r.x >= card.x && r.x + r.w <= card.x + card.w && r.y + r.h <= card.y + card.h) << r.y + r.h;
  EXPECT_GE(r.y, last.y + last.h);
  for (const std::string& code : Localization::Codes()) {
    SCOPED_TRACE(code);
    t.engine.locale.SetSelectedLocale(LocaleId::FromCode(code));
    t.engine.Step();
    DrawList list;
    engine::BuildDrawList(t.engine, list);
    for (const char* button : {"saveFileButton", "loadFileButton"}) {
      const SceneObject* label = s.Find(button, true)->children().at(0);
      const DrawItem* d = ItemOf(list, *label);
      ASSERT_NE(d, nullptr) << button << " is not drawn";
      EXPECT_FALSE(d->text.empty());
      EXPECT_EQ(Misfit(*d), "") << button << ": " << d->text;
    }
  }
}

}  // namespace
