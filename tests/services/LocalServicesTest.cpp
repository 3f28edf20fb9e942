#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/LocalServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

struct Services : ::testing::Test {
  TestEngine t;
  std::vector<std::string> events;
  LocalRewardedAds& ads() { return static_cast<LocalRewardedAds&>(t.engine.ads()); }
  void SubscribeAds() {
    t.engine.ads().Subscribe({[this] { events.push_back("unavailable"); },
                             [this](const RewardedAds::Error&, const RewardedAds::AdInfo&) { events.push_back("failed"); },
                             [this](const RewardedAds::Placement&, const RewardedAds::AdInfo&) { events.push_back("rewarded"); }});
  }
  TempDir dir{"eggrace-services"};
};

TEST_F(Services, AdOutcomesArriveBetweenFrames) {
  SubscribeAds();
  struct Case {
    bool available;
    LocalRewardedAds::Outcome outcome;
    const char* event;
  } cases[] = {{false, LocalRewardedAds::Outcome::Rewarded, "unavailable"},
               {true, LocalRewardedAds::Outcome::Rewarded, "rewarded"},
               {true, LocalRewardedAds::Outcome::ShowFailed, "failed"}};
  for (auto& c : cases) {
    events.clear();
    ads().available = c.available;
    ads().nextOutcome = c.outcome;
    EXPECT_EQ(Ads().IsRewardedVideoAvailable(), c.available);
    Ads().ShowRewardedVideo();
    EXPECT_TRUE(events.empty()) << "no event inside the request";
    t.engine.Step();
    EXPECT_EQ(events, std::vector<std::string>{c.event});
  }
}

TEST_F(Services, AdsHearOfTheAppGoingToTheBackground) {
  t.engine.AppPause(true);
  EXPECT_TRUE(ads().paused);
  t.engine.AppPause(false);
  EXPECT_FALSE(ads().paused);
}

TEST_F(Services, SignInReportsItsStatusChanges) {
  std::vector<std::string> seen;
  int id = Games().Subscribe([&](GameServices::AuthStatus s, const std::string* player, const GameServices::Error* e) {
    seen.push_back(std::string(AuthStatusName(s)) + (player ? ":" + *player : "") + (e ? "!" : ""));
  });
  Games().StartSignIn();
  t.engine.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"Authenticating", "Authenticated:local player"}));
  Games().Unsubscribe(id);
  Games().StartSignIn();
  t.engine.Step();
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Services, AchievementsOutliveTheirServiceAndThePreferences) {
  std::string path = dir.File("achievements");
  t.engine.SetAchievementsFile(path);
  std::vector<bool> results;
  auto done = [&](bool ok, const GameServices::Error*) { results.push_back(ok); };
  Games().ReportProgress("achievements_3", 100, done);
  Games().ReportProgress("achievements_3", 100, done);  // repeated reports are fine
  Games().ReportProgress("achievements_0", 100, done);
  Games().ReportProgress("", 100, done);
  Games().ReportProgress("achievements_1", std::nan(""), done);
  t.engine.Step();
  EXPECT_EQ(results, (std::vector<bool>{true, true, true, false, false}));
  t.engine.prefs().DeleteAll();
  t.engine.prefs().Save();
  // A new run reads them back; junk lines in the file are ignored.
  std::ofstream(path, std::ios::app) << "bad id with spaces\n\n";
  LocalGameServices again([](std::function<void()>) {}, path);
  EXPECT_EQ(again.progress().size(), 2u);
  EXPECT_EQ(again.progress().count("achievements_3"), 1u);
}

TEST_F(Services, TheStorePageOpensThroughTheBackend) {
  EXPECT_FALSE(Store().AppIdentifier().empty());
  EXPECT_TRUE(Store().OpenURL("market://details?id=" + Store().AppIdentifier()));
  ASSERT_EQ(t.backend.openedUrls().size(), 1u);
  // The desktop has no app store: the game's own store page opens as its web page; other
  // links go through as they are.
  EXPECT_EQ(t.backend.openedUrls()[0], EGGRACE_WEB_PAGE);
  EXPECT_TRUE(Store().OpenURL("market://details?id=com.other.app"));
  EXPECT_EQ(t.backend.openedUrls().at(1), "market://details?id=com.other.app");
}

}  // namespace
