#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/backend/headless/ScriptRunner.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SceneSnapshot.h"

// The main scene as it was built by hand, recorded once: its objects, their placement and
// configuration, and the dumps of a few representative scripts. Whatever builds the scene
// must keep all of it (object paths are what `press` and `dump` name).
namespace {

struct MainSceneGolden : GameFixture {
  MainSceneGolden() { t.engine.locale.LoadTables(engine::AssetDir() + "/strings"); }
  // Runs a script and returns its dumps, one JSON object per `dump` line.
  nlohmann::json Run(const std::string& script) {
    std::ostringstream out, err;
    engine::ScriptRunner runner(t.engine, out, err);
    EXPECT_EQ(runner.RunText(script, "golden"), 0) << err.str();
    nlohmann::json dumps = nlohmann::json::array();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      auto d = nlohmann::json::parse(line);
      d["objects"] = snapshot::Scene(t.scene());
      dumps.push_back(d);
    }
    return dumps;
  }
};

TEST_F(MainSceneGolden, BuiltSceneMatchesTheRecordedOne) {
  LoadMain();
  EXPECT_TRUE(snapshot::MatchesGolden(snapshot::Scene(t.scene()), "main_scene"));
}

struct Script {
  const char* name;
  const char* text;
};

class MainSceneScripts : public MainSceneGolden, public ::testing::WithParamInterface<Script> {};

TEST_P(MainSceneScripts, DumpsMatchTheRecordedOnes) {
  LoadMain();
  EXPECT_TRUE(snapshot::MatchesGolden(Run(GetParam().text), std::string("main_") + GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, MainSceneScripts,
    ::testing::Values(
        Script{"new_game", "frames 120\ndump\n"},
        Script{"taps", "frames 10\ntap\nframes 3\ntap\ntap\nframes 30\ndump\npress tapButton\nframes 2\ndump\n"},
        Script{"fever",
               "frames 150\nset textFunc.feverPoint 1000000\nframes 2\ntap\nframes 5\ndump\nframes 400\ndump\n"},
        Script{"store",
               "frames 30\nset textFunc.myPoint 100000\nframes 2\npress storeOpenButton\nframes 2\ndump\n"
               "press storeButton0\nframes 2\npress upgradeButton\nframes 2\ndump\npress storeCloseButton\n"
               "frames 2\ndump\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
