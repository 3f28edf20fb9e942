#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/StageFixture.h"

using game::RewardedAdsManager;
using game::swimStore;
using game::textFunc;
using Outcome = engine::LocalRewardedAds::Outcome;

namespace {

struct AdsManager : StageFixture {
  AdsManager() {
    textFunc::feverGoal = 1000000;
    t.engine.Step();
  }
};

TEST_F(AdsManager, InitialisesTheServiceWithTheBuildKeyAndIsTheInstance) {
  EXPECT_EQ(RewardedAdsManager::Instance, ads);
  EXPECT_EQ(Provider().appKey, RewardedAdsManager::APP_KEY);
  EXPECT_EQ(std::string(RewardedAdsManager::APP_KEY).size(), 9u);
}

TEST_F(AdsManager, EveryFailureLogsItsLineThenAdFailedAndClearsOnAds) {
  struct Case {
    Outcome outcome;
    const char* line;
  } cases[] = {{Outcome::ShowFailed, "ad failed : RewardedVideoOnAdShowFailedEvent"},
               {Outcome::Unavailable, "ad failed : RewardedVideoOnAdUnavailable"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    VideoAvailable(c.outcome);
    Log();
    ads->ShowAds(false);
    EXPECT_TRUE(tf->OnAds);
    t.engine.Step();
    EXPECT_FALSE(tf->OnAds);
    auto lines = Log();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "show ads (isSwimAd : False)");
    EXPECT_EQ(lines[1], c.line);
    EXPECT_EQ(lines[2], "ad failed");
    EXPECT_TRUE(reviveNotice->activeSelf());
    reviveNotice->SetActive(false);
  }
}

TEST_F(AdsManager, AnUnavailableEventWhileIdleOnlyLogsAndClearsOnAds) {
  tf->OnAds = true;
  Log();
  ads->RewardedVideoOnAdUnavailable();
  EXPECT_FALSE(tf->OnAds);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ad failed : RewardedVideoOnAdUnavailable", "ad failed"}));
  EXPECT_FALSE(reviveNotice->activeSelf());
  EXPECT_FALSE(swimNotice->activeSelf());
}

TEST_F(AdsManager, TheRewardFollowsThePurposeOfTheLatestRequest) {
  VideoAvailable(Outcome::Rewarded);
  swim->BuyButtonClicked(1);
  offer->WatchAds();
  t.engine.Step();
  EXPECT_EQ(swimStore::storeStatue[1], 2);
  EXPECT_FALSE(ads->isSwimAd && tf->OnAds);
  // Then a revive: the race of the last save comes back, the revival counts once.
  t.engine.Steps(30);
  textFunc::dead = true;
  const int revivals = textFunc::deadCount;
  ads->ShowAds(false);
  t.engine.Step();
  EXPECT_FALSE(textFunc::dead);
  EXPECT_FALSE(tf->OnAds);
  EXPECT_EQ(textFunc::deadCount, revivals + 1);
  EXPECT_EQ(swimStore::storeStatue[1], 2);
}

TEST_F(AdsManager, AGoneManagerHearsNoMoreEvents) {
  VideoAvailable(Outcome::Rewarded);
  s().Destroy(&ads->object());
  t.engine.Step();
  textFunc::dead = true;
  engine::Ads().ShowRewardedVideo();  // an outcome that arrives after the manager left
  t.engine.Step();
  EXPECT_TRUE(textFunc::dead);
  EXPECT_EQ(RewardedAdsManager::Instance, nullptr);
}

TEST_F(AdsManager, ASecondClickWhileTheVideoIsUpIsIgnored) {
  VideoAvailable(Outcome::Rewarded);
  swim->BuyButtonClicked(1);
  offer->WatchAds();
  offer->WatchAds();  // the same frame: the first video is already showing
  EXPECT_TRUE(tf->OnAds);
  EXPECT_FALSE(swimNotice->activeSelf());
  t.engine.Step();
  EXPECT_EQ(swimStore::storeStatue[1], 2);
  EXPECT_FALSE(swimNotice->activeSelf());
}

TEST_F(AdsManager, ASwimRewardGrantedWhileDeadSurvivesTheRevival) {
  t.engine.Steps(30);  // a periodic save of the race before the style
  textFunc::dead = true;
  VideoAvailable(Outcome::Rewarded);
  swim->BuyButtonClicked(1);
  offer->WatchAds();
  t.engine.Step();
  ASSERT_EQ(swimStore::storeStatue[1], 2);
  tf->Resume();
  EXPECT_FALSE(textFunc::dead);
  EXPECT_EQ(swimStore::storeStatue[1], 2);
  EXPECT_EQ(textFunc::targetSwimLevel, 2.0f);
}

}  // namespace
