#include <algorithm>
// The dictionary and the unlock card as the shipped main scene wires them, driven by taps on
// the canvas as a player would.
#include <gtest/gtest.h>

#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/Panel.h"
#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using game::Dictionary;

namespace {

struct MainSceneTrivia : GameFixture {
  Dictionary* dic = nullptr;
  void Start() {
    for (int k = 0; k < Dictionary::kEntries; ++k) {
      t.engine.locale.SetEntry("en", "UI", "dicName_" + std::to_string(k), "name-" + std::to_string(k));
      t.engine.locale.SetEntry("en", "UI", "dicInfo_" + std::to_string(k), "info-" + std::to_string(k));
      t.engine.locale.SetEntry("en", "UI", "dicFullInfo_" + std::to_string(k), "full-" + std::to_string(k));
    }
    t.engine.locale.SetEntry("en", "UI", "GetDicButtonText", "Read");
    LoadMain();
    t.engine.Step();
    dic = t.scene().FindComponent<Dictionary>(true);
    ASSERT_NE(dic, nullptr);
  }
  engine::SceneObject* Obj(const char* path) {
    for (auto& o : t.scene().objects())
      if (o->Path() == path) return o.get();
    ADD_FAILURE() << "no " << path;
    return nullptr;
  }
  // A tap at the centre of an object's rect, in canvas units.
  void Tap(const char* path) {
    engine::Rect r = Obj(path)->AbsoluteRect();
    t.engine.TapCanvas(r.x + r.w / 2, r.y + r.h / 2);
    t.engine.Step();
  }
  std::string Text(const char* path) { return Obj(path)->GetComponent<engine::TextLabel>()->text; }
  void Back() {
    t.engine.Queue({engine::InputEvent::Type::KeyDown, 0, 0, "Escape"});
    t.engine.Queue({engine::InputEvent::Type::KeyUp, 0, 0, "Escape"});
    t.engine.Step();
  }
  const char* kPageTitle = "Canvas/dictionary/dicBox/dicPanel/page/pageScroll/pageContent/pageTitle";
};

constexpr const char* kRow0 = "Canvas/dictionary/dicBox/dicPanel/dicScroll/dicList/dicRow0";

TEST_F(MainSceneTrivia, TheWindowOpensReadsAnEntryAndClosesInTwoSteps) {
  Start();
  ASSERT_EQ(dic->dicButton.size(), 15u);
  ASSERT_EQ(dic->buttonImages.size(), 16u);
  ASSERT_NE(dic->myDicImg, nullptr);
  EXPECT_FALSE(Obj("Canvas/navigator/dicOpenButton/dicBadge")->activeSelf());
  Dictionary::dicStatue[0] = 1;
  t.engine.Step();
  EXPECT_TRUE(Obj("Canvas/navigator/dicOpenButton/dicBadge")->activeSelf());

  Tap("Canvas/navigator/dicOpenButton");
  EXPECT_TRUE(dic->DicOpen);
  EXPECT_EQ(engine::Time().timeScale, 0);
  EXPECT_EQ(Text((std::string(kRow0) + "/dicButton/dicButtonText").c_str()), "NEW");
  Tap((std::string(kRow0) + "/dicButton").c_str());
  EXPECT_EQ(Dictionary::dicStatue[0], 2);
  EXPECT_TRUE(dic->pageOpned);
  EXPECT_EQ(Text("Canvas/dictionary/dicBox/dicPanel/page/pageScroll/pageContent/pageContents"), "full-0");
  EXPECT_EQ(Obj("Canvas/dictionary/dicBox/dicPanel/page/pageScroll/pageContent/dicPageIMG")
                ->GetComponent<engine::Image>()->sprite,
            "dic_page_0");
  EXPECT_EQ(Obj((std::string(kRow0) + "/dicThumb").c_str())->GetComponent<engine::Image>()->sprite, "dic_thumb_0");

  Tap("Canvas/dictionary/dicBox/dicPanel/page/pageBackButton");
  EXPECT_FALSE(dic->pageOpned);
  EXPECT_TRUE(dic->DicOpen);
  Tap("Canvas/dictionary/dicBox/dicPanel/dicCloseButton");
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_EQ(engine::Time().timeScale, 1);
  EXPECT_FALSE(Obj("Canvas/navigator/dicOpenButton/dicBadge")->activeSelf());
}

TEST_F(MainSceneTrivia, TheUnlockCardSlidesInAndATapOpensItsEntry) {
  Start();
  engine::SceneObject* card = Obj("Canvas/PANEL");
  EXPECT_LT(card->rect.y + card->rect.h, 0);
  game::textFunc::tutorial = 10;
  t.engine.Steps(60);
  EXPECT_EQ(Dictionary::dicStatue[0], 1);
  EXPECT_EQ(Text("Canvas/PANEL/noticeTitle"), "[ name-0 ]");
  EXPECT_GE(card->rect.y, 0);
  Tap("Canvas/PANEL/noticeCard");
  EXPECT_TRUE(dic->DicOpen);
  EXPECT_EQ(Dictionary::dicStatue[0], 2);
  EXPECT_EQ(Text("Canvas/dictionary/dicBox/dicPanel/page/pageScroll/pageContent/pageTitle"), "name-0");
  // Read, the card leaves within a second and uncovers the page's close button.
  t.engine.Steps(60);
  EXPECT_LT(card->rect.y + card->rect.h, 0);
  EXPECT_EQ(engine::PanelStack::Open(t.scene()).size(), 1u);  // the window alone
  Tap("Canvas/dictionary/dicBox/dicPanel/page/pageBackButton");
  EXPECT_FALSE(dic->pageOpned);
  // A click on the card once it has gone (a script's press) does not bring it out again.
  t.engine.Steps(5 * 60);
  card->GetComponent<game::Panel>()->PanelClicked();
  t.engine.Steps(60);
  EXPECT_LT(card->rect.y + card->rect.h, 0);
}

TEST_F(MainSceneTrivia, TheUnlockCardStaysOnTopOfAWindowOpenedUnderIt) {
  Start();
  game::textFunc::tutorial = 10;
  t.engine.Steps(60);
  ASSERT_EQ(Dictionary::dicStatue[0], 1);
  engine::SceneObject* card = Obj("Canvas/PANEL");
  ASSERT_GE(card->rect.y, 0);
  // The card shows; the window opened now must not be drawn over it.
  Tap("Canvas/navigator/dicOpenButton");
  ASSERT_TRUE(dic->DicOpen);
  const auto& row = card->parent()->children();
  EXPECT_GT(std::find(row.begin(), row.end(), card) - row.begin(),
            std::find(row.begin(), row.end(), Obj("Canvas/dictionary")) - row.begin());
}

// An entry that unlocks while the window stands open (time stopped): its card still slides in,
// and a tap on it opens that entry in the window; the back key is for the window, not the card.
TEST_F(MainSceneTrivia, TheUnlockCardSlidesInOverTheOpenWindowAndATapOpensItsEntry) {
  Start();
  Tap("Canvas/navigator/dicOpenButton");
  ASSERT_TRUE(dic->DicOpen);
  const double gameTime = engine::Time().time;
  game::textFunc::tutorial = 10;
  t.engine.Steps(60);
  ASSERT_EQ(Dictionary::dicStatue[0], 1);
  EXPECT_EQ(engine::Time().time, gameTime);  // the window still holds the race
  engine::SceneObject* card = Obj("Canvas/PANEL");
  EXPECT_GE(card->rect.y, 0);
  Tap("Canvas/PANEL/noticeCard");
  EXPECT_EQ(Dictionary::dicStatue[0], 2);
  EXPECT_TRUE(dic->pageOpned);
  EXPECT_EQ(Text(kPageTitle), "name-0");

  Back();  // the page, under the card still showing
  EXPECT_FALSE(dic->pageOpned);
  EXPECT_TRUE(dic->DicOpen);
  Back();
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_EQ(engine::PanelStack::Top(t.scene()), nullptr);
  // The card goes when its slide is over, and leaves no panel behind.
  t.engine.Steps(5 * 60);
  EXPECT_LT(card->rect.y + card->rect.h, 0);
  EXPECT_TRUE(engine::PanelStack::Open(t.scene()).empty());
}

// Paused, a card that slides in opens the window over the pause panel; closing the window
// goes back to the pause, with the race still standing.
TEST_F(MainSceneTrivia, ACardTappedWhilePausedReturnsToThePause) {
  Start();
  Tap("Canvas/buttonOption/pauseButton");
  auto* tf = t.scene().FindComponent<game::textFunc>(true);
  ASSERT_TRUE(tf->gamePaused);
  game::textFunc::tutorial = 10;
  t.engine.Steps(60);
  ASSERT_GE(Obj("Canvas/PANEL")->rect.y, 0);
  Tap("Canvas/PANEL/noticeCard");
  ASSERT_TRUE(dic->pageOpned);
  Back();
  Back();
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_TRUE(tf->gamePaused);
  EXPECT_EQ(engine::PanelStack::Top(t.scene()), Obj("Canvas/pausePanel")->GetComponent<engine::Panel>());
  const double gameTime = engine::Time().time;
  t.engine.Steps(30);
  EXPECT_EQ(engine::Time().time, gameTime);
  Back();  // as the continue button
  EXPECT_FALSE(tf->gamePaused);
  EXPECT_EQ(engine::PanelStack::Top(t.scene()), nullptr);
  t.engine.Steps(30);
  EXPECT_GT(engine::Time().time, gameTime);
}

// In Arabic every list reads right to left: the button at the row's left, the texts and the
// picture to its right; back in another language as the scene lays them out.
TEST_F(MainSceneTrivia, InArabicTheRowsOfEveryListReadRightToLeft) {
  Start();
  const std::string row0 = kRow0;
  // A button and a text of one row of each list: the upgrade store, the swim store, the dictionary.
  const std::pair<std::string, std::string> rows[] = {
      {"Canvas/store/storeBox/storePanel/storeRow3/upgradeButton", "Canvas/store/storeBox/storePanel/storeRow3/storeTitleText3"},
      {"swimButton0", "swimTitleText0"},
      {row0 + "/dicButton", row0 + "/dicTitle"}};
  auto find = [&](const std::string& name) {
    return name.find('/') == std::string::npos ? t.scene().Find(name, true) : Obj(name.c_str());
  };
  std::vector<std::pair<engine::Rect, engine::Rect>> laidOut;
  for (const auto& [button, text] : rows) {
    engine::SceneObject *b = find(button), *l = find(text);
    ASSERT_TRUE(b && l) << button;
    EXPECT_GT(b->rect.x, l->rect.x) << button;
    laidOut.push_back({b->rect, l->rect});
  }
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    t.engine.prefs().SetString("language", code);  // as the settings panel stores a choice
    t.engine.Steps(31);  // the store follows its texts from half a second after start-up
    for (size_t i = 0; i < std::size(rows); ++i) {
      engine::SceneObject *b = find(rows[i].first), *l = find(rows[i].second);
      const float w = b->parent()->rect.w;
      const auto& [b0, l0] = laidOut[i];
      if (std::string(code) == "ar") {
        EXPECT_FLOAT_EQ(b->rect.x, w - b0.x - b0.w) << rows[i].first;
        EXPECT_FLOAT_EQ(l->rect.x, w - l0.x - l0.w) << rows[i].second;
        EXPECT_LT(b->rect.x, l->rect.x) << rows[i].first;
      } else {
        EXPECT_EQ(b->rect, b0) << rows[i].first;
        EXPECT_EQ(l->rect, l0) << rows[i].second;
      }
    }
  }
}

// A card tapped while the upgrade store is open: the entry opens over the store, and back
// returns to the store as it was (its menu still hidden until the store itself closes).
TEST_F(MainSceneTrivia, ACardTappedOverTheStoreReturnsToTheStore) {
  Start();
  Tap("Canvas/navigator/storeOpenButton");
  engine::SceneObject* box = t.scene().Find("storeBox", true);
  ASSERT_TRUE(box->activeSelf());
  ASSERT_FALSE(Obj("Canvas/navigator")->activeSelf());
  game::textFunc::tutorial = 10;
  t.engine.Steps(60);
  Tap("Canvas/PANEL/noticeCard");
  ASSERT_TRUE(dic->pageOpned);
  Back();
  Back();
  EXPECT_FALSE(dic->DicOpen);
  EXPECT_TRUE(box->activeSelf());
  EXPECT_FALSE(Obj("Canvas/navigator")->activeSelf());
  EXPECT_FALSE(Obj("Canvas/buttonOption")->activeSelf());
  Back();  // the store
  EXPECT_FALSE(box->activeSelf());
  EXPECT_TRUE(Obj("Canvas/navigator")->activeSelf());
  EXPECT_TRUE(Obj("Canvas/buttonOption")->activeSelf());
}

}  // namespace
