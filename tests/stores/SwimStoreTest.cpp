#include <gtest/gtest.h>

#include <string>

#include "tests/support/StageFixture.h"

using game::swimStore;
using game::textFunc;
using Outcome = engine::LocalRewardedAds::Outcome;

namespace {

struct SwimStore : StageFixture {
  SwimStore() { textFunc::feverGoal = 1000000; }  // no fever gets in the way
  std::string Title(int i) { return swim->storeTitleText[i]->text; }
  std::string Sub(int i) { return swim->storeSubitleText[i]->text; }
  std::string Price(int i) { return swim->storeButtonText[i]->text; }
  bool Active(int i) { return swim->storeButton[i]->interactable; }
  engine::Color Face(int i) { return swim->storeButton[i]->image()->color; }
  std::string Icon(int i) { return swim->icon[i]->GetComponent<engine::Image>()->sprite; }
  std::string Multiplier() { return swim->multipleuer->text; }
};

TEST_F(SwimStore, ANewGameShowsStyleZeroForPointsStyleOneForAnAdAndTheRestHidden) {
  t.engine.Step();
  EXPECT_EQ(Title(0), "name0 lv.1");
  EXPECT_EQ(Price(0), "540point");
  EXPECT_EQ(Sub(0), "info0");
  EXPECT_EQ(Icon(0), "swim_icon_0");
  EXPECT_FALSE(Active(0));  // 0 points
  EXPECT_EQ(Title(1), "?????");
  EXPECT_EQ(Price(1), "AD");
  EXPECT_EQ(Sub(1), "offer-sub");  // not "complete the style above": a video gives it
  EXPECT_EQ(Icon(1), "swim_hidden");
  EXPECT_TRUE(Active(1));
  EXPECT_EQ(Face(1), swimStore::videoOfferColor);
  for (int i = 2; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Title(i), "?????");
    EXPECT_EQ(Sub(i), "hidden-sub");
    EXPECT_EQ(Price(i), "?????");
    EXPECT_FALSE(Active(i));
    EXPECT_EQ(Face(i).b, 1.0f);  // white
  }
  EXPECT_EQ(Multiplier(), "X 1");
  EXPECT_FLOAT_EQ(swimStore::multipleier, 1);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 1);
  EXPECT_FALSE(storeBox->activeSelf());
  EXPECT_FALSE(swimStore::buyable);
}

TEST_F(SwimStore, BuyingStyleZeroThreeTimesCompletesItAndRevealsStyleOne) {
  t.engine.Step();
  textFunc::myPoint = 540 + 630 + 720 + 5;
  swim->OpenStore();
  EXPECT_TRUE(storeBox->activeSelf());
  EXPECT_FALSE(navigator->activeSelf());
  EXPECT_FALSE(buttonOption->activeSelf());
  struct Step {
    int state;
    int pointsLeft;
    const char* multiplier;
    const char* title;
  } steps[] = {{2, 1355, "X 2.8", "name0 lv.2"}, {3, 725, "X 4.88", "name0 lv.3"}, {4, 5, "X 7.29", "name0 Lv.Max"}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.state);
    swim->BuyButtonClicked(0);
    EXPECT_EQ(swimStore::storeStatue[0], st.state);
    EXPECT_EQ(textFunc::myPoint, st.pointsLeft);
    EXPECT_EQ(Multiplier(), st.multiplier);
    EXPECT_EQ(Title(0), st.title);
    EXPECT_EQ(textFunc::targetSwimLevel, 1);
  }
  EXPECT_EQ(Price(0), "Max");
  EXPECT_TRUE(Active(0));
  EXPECT_EQ(swimStore::storeStatue[1], 1);
  EXPECT_EQ(Title(1), "name1 lv.1");
  EXPECT_EQ(Price(1), "970point");
  EXPECT_FALSE(Active(1));
  // Style 2 is now the one on offer.
  EXPECT_EQ(Price(2), "AD");
  EXPECT_TRUE(Active(2));
  // Not enough points: nothing happens.
  swim->BuyButtonClicked(1);
  EXPECT_EQ(swimStore::storeStatue[1], 1);
  EXPECT_EQ(textFunc::myPoint, 5);
  swim->CloseStore();
  EXPECT_FALSE(storeBox->activeSelf());
  EXPECT_TRUE(navigator->activeSelf());
}

TEST_F(SwimStore, APriceEqualToThePointsIsBuyableAndLeavesNothing) {
  t.engine.Step();
  textFunc::myPoint = 540;
  swim->Buyable();
  EXPECT_TRUE(Active(0));
  EXPECT_TRUE(swimStore::buyable);
  swim->BuyButtonClicked(0);
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(swimStore::storeStatue[0], 2);
}

TEST_F(SwimStore, SelectingACompleteStyleSetsTheLookAndTheLevelOfItsIndex) {
  swimStore::storeStatue = {4, 4, 4, 4, 4, 4, 1, 0, 0, 0};
  t.engine.Step();
  EXPECT_EQ(swim->Max, 5);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 6);
  swim->BuyButtonClicked(2);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 3);
  EXPECT_EQ(textFunc::targetSwimLevel, 2);
  swim->BuyButtonClicked(5);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 6);
  EXPECT_EQ(textFunc::targetSwimLevel, 5);
  EXPECT_EQ(swimStore::storeStatue, (std::vector<int>{4, 4, 4, 4, 4, 4, 1, 0, 0, 0}));
}

TEST_F(SwimStore, MultiplierTable) {
  struct Case {
    std::vector<int> states;
    float multiplier;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2.8f},
      {{4, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 18.63f},
      {{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 1306.16f},
  };
  for (const Case& c : cases) {
    swimStore::storeStatue = c.states;
    swim->MultiplierCalc();
    EXPECT_NEAR(swimStore::multipleier, c.multiplier, 0.005f);
  }
}

TEST_F(SwimStore, CompletingTheLastStyleRevealsNothingFurther) {
  swimStore::storeStatue = {4, 4, 4, 4, 4, 4, 4, 4, 4, 3};
  t.engine.Step();
  textFunc::myPoint = 215560;
  swim->BuyButtonClicked(9);
  EXPECT_EQ(swimStore::storeStatue.size(), 10u);
  EXPECT_EQ(swimStore::storeStatue[9], 4);
  EXPECT_EQ(textFunc::myPoint, 0);
  EXPECT_EQ(textFunc::targetSwimLevel, 10);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 10);
}

TEST_F(SwimStore, AHiddenStyleNotOnOfferDoesNothing) {
  t.engine.Step();
  textFunc::myPoint = 999999;
  swim->BuyButtonClicked(3);
  swim->BuyButtonClicked(-1);
  swim->BuyButtonClicked(10);
  EXPECT_EQ(swimStore::storeStatue, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(textFunc::myPoint, 999999);
  EXPECT_FALSE(adsPanel->activeSelf());
}

TEST_F(SwimStore, TheRowsAndTheMarkerRefreshEveryThirtiethFrame) {
  t.engine.Step();
  EXPECT_FALSE(buyableIcon->activeSelf() && swimStore::buyable);
  buyableIcon->SetActive(false);
  textFunc::myPoint = 600;
  t.engine.Steps(28);  // 29 frames counted
  EXPECT_FALSE(Active(0));
  EXPECT_FALSE(buyableIcon->activeSelf());
  t.engine.Step();  // the 30th
  EXPECT_TRUE(Active(0));
  EXPECT_TRUE(swimStore::buyable);
  EXPECT_TRUE(buyableIcon->activeSelf());
  EXPECT_EQ(swim->count, 0);
}

TEST_F(SwimStore, TheOfferPanelShowsTheStyleAndItsCloseClearsOnAds) {
  t.engine.Step();
  EXPECT_FALSE(adsPanel->activeSelf());  // hidden by its first frame
  swim->BuyButtonClicked(1);
  EXPECT_TRUE(adsPanel->activeSelf());
  EXPECT_TRUE(tf->OnAds);
  EXPECT_EQ(offer->currentIdx, 1);
  EXPECT_EQ(offerAnim->GetInteger("state"), 2);
  EXPECT_EQ(offer->Title->GetComponent<engine::TextLabel>()->text, "name1");
  EXPECT_EQ(offer->Description->GetComponent<engine::TextLabel>()->text, "info1");
  // What the video would give: the multiplier after it, 1 + 3.24.
  EXPECT_EQ(offer->Speed->GetComponent<engine::TextLabel>()->text, "speed X 4.24");
  offer->ExitAdsPanel();
  EXPECT_FALSE(adsPanel->activeSelf());
  EXPECT_FALSE(tf->OnAds);
  EXPECT_EQ(swimStore::storeStatue[1], 0);
}

TEST_F(SwimStore, AWatchedSwimAdRevealsTheStyleWithItsFirstLevelForNoPoints) {
  swimStore::storeStatue = {4, 4, 1, 0, 0, 0, 0, 0, 0, 0};
  t.engine.Step();
  textFunc::myPoint = 1234;
  const float before = swimStore::multipleier;
  VideoAvailable(Outcome::Rewarded);
  swim->BuyButtonClicked(3);
  Log();
  const std::string promised = offer->Speed->GetComponent<engine::TextLabel>()->text;
  offer->WatchAds();
  EXPECT_TRUE(tf->OnAds);  // while the video plays
  EXPECT_TRUE(adsPanel->activeSelf());
  t.engine.Step();  // the reward arrives between frames
  EXPECT_EQ(swimStore::storeStatue, (std::vector<int>{4, 4, 1, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(textFunc::myPoint, 1234);
  EXPECT_NEAR(swimStore::multipleier - before, 8.4f, 1e-3f);
  EXPECT_EQ(promised, "speed " + Multiplier());  // the offer's figure is the header's now
  EXPECT_EQ(textFunc::targetSwimLevel, 4);
  EXPECT_EQ(heroAnim->GetInteger("LEVEL"), 4);
  EXPECT_FALSE(tf->OnAds);
  EXPECT_FALSE(adsPanel->activeSelf());
  // Style 4 stays hidden and is the next on offer.
  EXPECT_EQ(Price(4), "AD");
  EXPECT_TRUE(Active(4));
  auto lines = Log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ads swim watched"), lines.end());
}

}  // namespace
