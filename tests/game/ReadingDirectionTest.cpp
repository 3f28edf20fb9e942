// Every panel of the shipped scenes reads in its language's direction: in Arabic each row's
// parts run right to left, in English as the scenes lay them out, whichever way the language
// changed (before the scene was built, while a panel was closed, while it is open).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

namespace {

struct RowCase {
  const char* scene;
  const char* row;                  // what the parts make up, for the failure message
  std::vector<const char*> parts;   // object paths, left to right as the scene lays them out
};

const RowCase kRows[] = {
    {"main", "HUD: points, speed", {"Canvas/HUD/point_text", "Canvas/HUD/speed_text"}},
    {"main", "rate pill: arrow, text", {"Canvas/ratePlate/overpass_arrow", "Canvas/ratePlate/overpass_text"}},
    {"main", "settings: music label, value",
     {"Canvas/settings/settingsBox/settingsPanel/musicCaption", "Canvas/settings/settingsBox/settingsPanel/musicValue"}},
    {"main", "settings: music buttons",
     {"Canvas/settings/settingsBox/settingsPanel/musicDown", "Canvas/settings/settingsBox/settingsPanel/musicSlider",
      "Canvas/settings/settingsBox/settingsPanel/musicUp"}},
    {"main", "settings: sound buttons",
     {"Canvas/settings/settingsBox/settingsPanel/soundDown", "Canvas/settings/settingsBox/settingsPanel/soundSlider",
      "Canvas/settings/settingsBox/settingsPanel/soundUp"}},
    {"main", "settings: mute",
     {"Canvas/settings/settingsBox/settingsPanel/muteButton/muteBox",
      "Canvas/settings/settingsBox/settingsPanel/muteButton/muteText"}},
    {"main", "settings: title, close",
     {"Canvas/settings/settingsBox/settingsPanel/settingsTitle",
      "Canvas/settings/settingsBox/settingsPanel/settingsCloseButton"}},
    {"main", "achievements: picture, name, state",
     {"Canvas/achievements/box/row0/picture", "Canvas/achievements/box/row0/name", "Canvas/achievements/box/row0/state",
      "Canvas/achievements/box/row0/mark"}},
    {"main", "achievements: last row",
     {"Canvas/achievements/box/row10/picture", "Canvas/achievements/box/row10/name",
      "Canvas/achievements/box/row10/state"}},
    {"main", "unlock card: picture, title",
     {"Canvas/PANEL/noticePicture", "Canvas/PANEL/noticeTitle"}},
    {"main", "store: header",
     {"Canvas/store/storeBox/storePanel/storePointText", "Canvas/store/storeBox/storePanel/storeIcon",
      "Canvas/store/storeBox/storePanel/storeCloseButton"}},
    {"main", "store: row",
     {"Canvas/store/storeBox/storePanel/storeRow0/storeTitleText0", "Canvas/store/storeBox/storePanel/storeRow0/storeButton0"}},
    {"main", "swim store: header",
     {"Canvas/swimStore/swimStoreBox/swimStorePanel/swimStoreIcon",
      "Canvas/swimStore/swimStoreBox/swimStorePanel/swimStoreTitle",
      "Canvas/swimStore/swimStoreBox/swimStorePanel/multipleuer",
      "Canvas/swimStore/swimStoreBox/swimStorePanel/swimStoreCloseButton"}},
    {"main", "swim store: row",
     {"Canvas/swimStore/swimStoreBox/swimStorePanel/swimScroll/swimList/swimRow9/swimIcon9",
      "Canvas/swimStore/swimStoreBox/swimStorePanel/swimScroll/swimList/swimRow9/swimTitleText9",
      "Canvas/swimStore/swimStoreBox/swimStorePanel/swimScroll/swimList/swimRow9/swimButton9"}},
    {"main", "dictionary: row",
     {"Canvas/dictionary/dicBox/dicPanel/dicScroll/dicList/dicRow14/dicThumb",
      "Canvas/dictionary/dicBox/dicPanel/dicScroll/dicList/dicRow14/dicTitle",
      "Canvas/dictionary/dicBox/dicPanel/dicScroll/dicList/dicRow14/dicButton"}},
    {"main", "video offer: title, close",
     {"Canvas/AdsPanel/adsCard/adsCardTitle", "Canvas/AdsPanel/adsCard/adsCloseButton"}},
    {"main", "review prompt: not now, yes",
     {"Canvas/AskForReview/board1/notNowButton", "Canvas/AskForReview/board1/yesButton"}},
    {"main", "review prompt: close, review",
     {"Canvas/AskForReview/board2/closeButton", "Canvas/AskForReview/board2/reviewButton"}},
    {"main", "dictionary: header",
     {"Canvas/dictionary/dicBox/dicPanel/dicIcon", "Canvas/dictionary/dicBox/dicPanel/dicCloseButton"}},
    {"main", "debug panel: icon, title", {"Canvas/DebugPanel/debugCard/debugIcon", "Canvas/DebugPanel/debugCard/debugTitle"}},
    {"main", "debug reset: cancel, reset",
     {"Canvas/DebugPanel/debugConfirm/debugResetNo", "Canvas/DebugPanel/debugConfirm/debugResetYes"}},
    {"intro", "language panel: globe, title", {"Canvas/Intro/LangPanel/panel/globe", "Canvas/Intro/LangPanel/panel/title"}},
    {"intro", "language panel: a row of languages",
     {"Canvas/Intro/LangPanel/panel/lang_ja", "Canvas/Intro/LangPanel/panel/lang_ko"}},
    {"final", "credits: play time", {"Canvas/creditText/playTimeRow/playTimeLabel", "Canvas/creditText/playTimeRow/playTimeText"}},
    {"final", "credits: taps", {"Canvas/creditText/totalClickRow/totalClickLabel", "Canvas/creditText/totalClickRow/totalClickText"}},
    {"final", "credits: viruses", {"Canvas/creditText/virusKillRow/virusKillLabel", "Canvas/creditText/virusKillRow/killText"}},
    {"final", "credits: revivals", {"Canvas/creditText/deadCountRow/deadCountLabel", "Canvas/creditText/deadCountRow/rebornText"}},
};

struct ReadingDirection : GameFixture {
  engine::SceneObject* Obj(const std::string& path) {
    for (auto& o : t.scene().objects())
      if (o->Path() == path) return o.get();
    return nullptr;
  }
  void Language(const char* code) {
    t.engine.prefs().SetString("language", code);  // as the settings panel stores a choice
    t.engine.Step();
  }
  // The parts' centres run left to right (rtl false) or right to left, each part within its
  // row.
  void ExpectOrder(const RowCase& c, bool rtl) {
    SCOPED_TRACE(std::string(c.row) + (rtl ? " in Arabic" : " in English"));
    float last = 0;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      engine::SceneObject* o = Obj(c.parts[i]);
      ASSERT_NE(o, nullptr) << c.parts[i];
      ASSERT_NE(o->parent(), nullptr);
      EXPECT_GE(o->rect.x, -0.01f) << c.parts[i];
      EXPECT_LE(o->rect.x + o->rect.w, o->parent()->rect.w + 0.01f) << c.parts[i];
      const float centre = o->rect.x + o->rect.w / 2;
      if (i > 0) {
        if (rtl)
          EXPECT_LT(centre, last) << c.parts[i];
        else
          EXPECT_GT(centre, last) << c.parts[i];
      }
      last = centre;
    }
    // A text set to one side of its box in English is set to the other in Arabic, so that
    // it keeps to the row's outer edge.
    for (const char* p : c.parts) {
      auto* label = Obj(p)->GetComponent<engine::TextLabel>();
      if (!label) continue;
      EXPECT_EQ(label->fixedAlign, rtl) << p;  // the side as laid out, not the text's start
      if (!rtl) {
        englishAlign[p] = label->halign;
      } else if (auto it = englishAlign.find(p); it != englishAlign.end()) {
        const engine::HAlign en = it->second;
        EXPECT_EQ(label->halign, en == engine::HAlign::Left    ? engine::HAlign::Right
                                 : en == engine::HAlign::Right ? engine::HAlign::Left
                                                               : en)
            << p;
      }
    }
    for (const char* p : c.parts) {
      if (auto* s = Obj(p)->GetComponent<engine::Slider>()) {
        EXPECT_EQ(s->fromRight, rtl) << p;
      }
    }
  }
  void CheckScene(const char* scene) {
    for (const RowCase& c : kRows)
      if (std::string(c.scene) == scene) ExpectOrder(c, RtlNow());
  }
  std::map<std::string, engine::HAlign> englishAlign;
  bool RtlNow() { return t.engine.prefs().GetString("language") == "ar"; }
};

TEST_F(ReadingDirection, EveryPanelReadsInItsLanguagesDirection) {
  for (const char* scene : {"intro", "main", "final"}) {
    SCOPED_TRACE(scene);
    t.engine.prefs().SetString("language", "ar");  // chosen before the scene is built
    t.engine.LoadScene(scene);
    t.engine.Step();
    CheckScene(scene);
    Language("en");  // every panel closed
    CheckScene(scene);
    Language("ar");
    CheckScene(scene);
    Language("ar");  // a second look changes nothing
    CheckScene(scene);
  }
}

// Opening a panel after the change, and changing while it is open, read the same.
TEST_F(ReadingDirection, APanelOpenWhileTheLanguageChangesFollowsIt) {
  LoadMain();
  t.engine.Step();
  Obj("Canvas/settings/settingsBox")->SetActive(true);
  t.engine.Step();
  for (const char* code : {"ar", "en", "ar"}) {
    Language(code);
    for (const RowCase& c : kRows)
      if (std::string(c.row).rfind("settings", 0) == 0) ExpectOrder(c, RtlNow());
  }
}

}  // namespace
