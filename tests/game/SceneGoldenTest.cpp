#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "game/actors/Health.h"
#include "game/actors/MAINCHARACTER.h"
#include "game/actors/maincha_s3.h"
#include "game/final/textfunc_s3.h"
#include "game/stage/textFunc.h"
#include "game/stores/DicImage.h"
#include "game/stores/Dictionary.h"
#include "game/stores/Panel.h"
#include "game/stores/swimStore.h"
#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneFile.h"
#include "platform/script/ScriptRunner.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SceneSnapshot.h"

// The main scene as it was built by hand, recorded once: its objects, their placement and
// configuration, and the dumps of a few representative scripts. Whatever builds the scene
// must keep all of it (object paths are what `press` and `dump` name).
//
// A deliberate change to the scene or its state rewrites the recordings:
//   EGGRACE_UPDATE_GOLDENS=1 ./build/eggrace_tests --gtest_filter='MainScene*'
// and `git diff tests/golden` shows what changed; only that change may appear.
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

// The gallery's click counter lives in the app; this stands in for it under its name.
class GalleryCounter : public engine::Component {
  ENGINE_COMPONENT(GalleryCounter)
 public:
  engine::TextLabel* label = nullptr;
  void Clicked() {}
};
const engine::Description GalleryCounter::description{kTypeName, {
    engine::Field("label", &GalleryCounter::label),
    engine::Bind("Clicked", &GalleryCounter::Clicked),
}};

// The file arranges the gallery's lists with layout components where the hand-built gallery
// computed the same rects.
nlohmann::json Comparable(nlohmann::json j) {
  for (auto& [path, o] : j["objects"].items()) {
    if (!o.contains("components")) continue;
    nlohmann::json kept = nlohmann::json::array();
    for (auto& c : o["components"]) {
      if (c["type"] == "VerticalLayout" || c["type"] == "GridLayout") continue;
      kept.push_back(c);
    }
    if (kept.empty()) o.erase("components");
    else o["components"] = kept;
  }
  return j;
}

TEST_F(MainSceneGolden, GalleryFileMatchesTheHandBuiltGallery) {
  engine::ComponentTypes::Register<GalleryCounter>();
  t.engine.RegisterScene("ui-gallery", [](engine::Scene& s) {
    engine::SceneFiles::Build(s, engine::SceneFiles::SceneDir() + "/ui_gallery.json");
  });
  t.engine.LoadScene("ui-gallery");
  EXPECT_TRUE(snapshot::MatchesGolden(Comparable(snapshot::Scene(t.scene())), "ui_gallery"));
}

// Every scene and prefab the game ships builds without a fault.
TEST_F(MainSceneGolden, EveryShippedSceneAndPrefabBuilds) {
  engine::ComponentTypes::Register<GalleryCounter>();
  int files = 0;
  for (const char* folder : {"scenes", "prefabs"}) {
    for (auto& f : std::filesystem::directory_iterator(engine::AssetDir() + "/" + folder)) {
      if (f.path().extension() != ".json") continue;
      ++files;
      engine::Scene s("check");
      try {
        if (std::string(folder) == "scenes")
          engine::SceneFiles::Build(s, f.path().string());
        else
          engine::SceneFiles::BuildText(s, R"({"objects": [{"name": "x", "include": ")" + f.path().stem().string() + R"("}]})",
                                        f.path().filename().string());
      } catch (const engine::SceneFileError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  EXPECT_GE(files, 4);
}

// The objects the stage controllers work with come from their scene files, not from a search
// by name while the game runs.
TEST_F(MainSceneGolden, ControllersGetTheirObjectsFromTheSceneFiles) {
  struct Case {
    const char* scene;
    const char* what;
    std::function<const engine::Component*(engine::Scene&)> wired;
    const char* path;  // the object it must be
  } cases[] = {
      {"main", "textFunc.myHealth", [](engine::Scene& s) -> const engine::Component* { return s.FindComponent<game::textFunc>()->myHealth; },
       "Canvas/HealthSlider"},
      {"main", "textFunc.myPanel", [](engine::Scene& s) -> const engine::Component* { return s.FindComponent<game::textFunc>()->myPanel; },
       "Canvas/PANEL"},
      {"main", "swimStore.maincharacter",
       [](engine::Scene& s) -> const engine::Component* { return s.FindComponent<game::swimStore>()->maincharacter; }, "MainCharacter"},
      {"main", "Dictionary.myDicImg",
       [](engine::Scene& s) -> const engine::Component* { return s.FindComponent<game::Dictionary>(true)->myDicImg; },
       "Canvas/dictionary/dicBox/dicPanel/page/pageScroll/pageContent/dicPageIMG"},
      {"final", "textfunc_s3.maincharacter",
       [](engine::Scene& s) -> const engine::Component* { return s.FindComponent<game::textfunc_s3>()->maincharacter; }, "MainCharacter"},
  };
  for (const Case& c : cases) {
    t.engine.LoadScene(c.scene);  // built, not yet stepped: nothing has looked anything up
    const engine::Component* got = c.wired(t.scene());
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_EQ(got->object().Path(), c.path) << c.what;
  }
}

}  // namespace
