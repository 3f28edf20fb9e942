#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneFile.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiComponents.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// A component with a field of every kind that scene files set.
class Probe : public Component {
  ENGINE_COMPONENT(Probe)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string word;
  Vec2 size{};
  Color tint{};
  int mode = 0;
  std::vector<int> levels;
  std::vector<std::string> pictures;  // sprite names
  std::vector<HandlerRef> calls;
  SceneObject* target = nullptr;
  std::vector<SceneObject*> others;
  Probe* buddy = nullptr;
  // What OnCreate saw: the object `target` named then.
  std::string targetAtCreate;
  int hits = 0;

  void Hit(int arg) { hits += arg; }
  void OnCreate() override { targetAtCreate = target ? target->Path() + "#" + std::to_string(target->id()) : ""; }
};
const Description Probe::description{kTypeName, {
    Field("flag", &Probe::flag),
    Field("count", &Probe::count),
    Field("speed", &Probe::speed),
    Field("word", &Probe::word),
    Field("size", &Probe::size),
    Field("tint", &Probe::tint),
    Enum("mode", &Probe::mode, {"calm", "busy"}),
    Field("levels", &Probe::levels),
    AssetField("pictures", &Probe::pictures, AssetKind::Sprite),
    Field("calls", &Probe::calls),
    Field("target", &Probe::target),
    Field("others", &Probe::others),
    Field("buddy", &Probe::buddy),
    Bind("Hit", &Probe::Hit),
}};

// Makes a copy of a prefab from inside a frame step, as game code does.
class Spawner : public Component {
  ENGINE_COMPONENT(Spawner)
 public:
  std::string prefab;
  SceneObject* made = nullptr;
  void OnFrame() override {
    if (!made) made = SceneFiles::CopyPrefab(scene(), prefab, &object());
  }
};
const Description Spawner::description{kTypeName, {}};

struct SceneFileTest : ::testing::Test {
  SceneFileTest() {
    RegisterUiComponents();
    ComponentTypes::Register<Probe>();
    SceneFiles::DefineColor("signal", Color{1, 0.25f, 0, 0.5f});
    dir = std::filesystem::temp_directory_path() /
          ("eggrace-prefabs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    SceneFiles::SetPrefabDir(dir.string());
  }
  ~SceneFileTest() override {
    SceneFiles::SetPrefabDir("");
    std::filesystem::remove_all(dir);
  }
  void Prefab(const std::string& name, const std::string& text) { std::ofstream(dir / (name + ".json")) << text; }
  // The message of the refusal, or "" when the text builds.
  std::string Refusal(const std::string& text) {
    Scene s("t");
    try {
      SceneFiles::BuildText(s, text, "t.json");
    } catch (const SceneFileError& e) {
      return e.what();
    }
    return "";
  }
  // Loads the text as the engine's scene (built, then started).
  void Load(const std::string& text) {
    t.engine.RegisterScene("t", [text](Scene& s) { SceneFiles::BuildText(s, text, "t.json"); });
    t.engine.LoadScene("t");
  }
  SceneObject* Get(const char* name) {
    SceneObject* o = t.scene().Find(name, true);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  TestEngine t;
  std::filesystem::path dir;
};

TEST_F(SceneFileTest, FaultsAreRefusedNamingFileNodeAndField) {
  Prefab("loop", R"({"root": {"name": "L", "children": [{"name": "again", "include": "loop"}]}})");
  Prefab("row", R"({"root": {"name": "R", "children": [{"name": "label"}]}})");
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  } cases[] = {
      {"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       "t.json: A/B: unknown component Nope"},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speeed": 1}]}]})",
       "t.json: A: Probe.speeed: unknown field"},
      {"text for an integer", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "three"}]}]})",
       "t.json: A: Probe.count: expected an integer, got \"three\""},
      {"fraction for an integer", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
       "t.json: A: Probe.count: expected an integer"},
      {"number for a flag", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "flag": 1}]}]})",
       "t.json: A: Probe.flag: expected true or false"},
      {"short colour", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [1, 0]}]}]})",
       "t.json: A: Probe.tint: expected a list of 3 to 4 numbers"},
      {"unknown colour name", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "signl"}]}]})",
       "t.json: A: Probe.tint: no colour named \"signl\""},
      {"unknown enum name", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mode": "sideways"}]}]})",
       "t.json: A: Probe.mode: expected one of calm, busy"},
      {"bad path", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "A/Missing"}]}]})",
       "t.json: A: Probe.target: no object 'A/Missing'"},
      {"ambiguous path",
       R"({"objects": [{"name": "A", "children": [{"name": "x"}, {"name": "x"}]},
                       {"name": "B", "components": [{"type": "Probe", "target": "A/x"}]}]})",
       "t.json: B: Probe.target: path 'A/x' names 2 objects"},
      {"object without the component", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": "B"}]}, {"name": "B"}]})",
       "t.json: A: Probe.buddy: 'B' has no component Probe"},
      {"missing handler",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "calls": [{"target": "A", "component": "Probe", "handler": "Miss"}]}]}]})",
       "t.json: A: Probe.calls: component Probe has no handler Miss"},
      {"call to a missing component",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "calls": [{"target": "A", "component": "Image", "handler": "Hit"}]}]}]})",
       "t.json: A: Probe.calls: 'A' has no component Image"},
      {"missing prefab", R"({"objects": [{"name": "A", "children": [{"name": "B", "include": "missing"}]}]})",
       "t.json: A/B: include: no prefab file"},
      {"circular include", R"({"objects": [{"name": "A", "include": "loop"}]})", "includes itself"},
      {"override of a missing child", R"({"objects": [{"name": "A", "include": "row", "overrides": {"lable": {"active": false}}}]})",
       "t.json: A: overrides: no object 'lable'"},
      {"unknown node key", R"({"objects": [{"name": "A", "colour": 1}]})", "t.json: A: unknown key 'colour'"},
      {"relative path outside a prefab", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "./x"}]}]})",
       "t.json: A: Probe.target: './x' is relative, outside a prefab"},
      {"bad rect", R"({"objects": [{"name": "A", "rect": [0, 0, 10]}]})", "t.json: A: rect: expected [x, y, w, h]"},
      {"bad primary button", R"({"primaryButton": "Nowhere", "objects": []})", "t.json: primaryButton: no object 'Nowhere'"},
      {"not JSON", R"({"objects": [)", "t.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string m = Refusal(c.text);
    EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": got \"" << m << "\"";
  }
}

// A name of a sprite, an animator controller (with the clips it names, and their frames) or a
// sound that names nothing stops the build like a wrong path, naming file, node and field;
// spelt right, the same file builds.
TEST_F(SceneFileTest, MisspeltAssetNamesAreRefusedLikeAMisspeltPath) {
  RegisterRenderComponents();
  RegisterAudioComponents();
  std::filesystem::create_directories(dir / "anim" / "clips");
  auto write = [&](const std::string& file, const std::string& text) { std::ofstream(dir / "anim" / file) << text; };
  write("swim.json", R"({"states": [{"name": "swim", "clip": "swim"}]})");
  write("clips/swim.json", R"({"frames": ["hero_swim_0", "hero_swim_1"], "fps": 8})");
  write("kick.json", R"({"states": [{"name": "kick", "clip": "kik"}]})");
  write("clips/kick.json", R"({"frames": ["hero_swim_0"], "fps": 8})");
  write("blink.json", R"({"states": [{"name": "blink", "clip": "blink"}]})");
  write("clips/blink.json", R"({"frames": ["hero_swim_0", "hero_swim_9"], "fps": 8})");
  SetAnimationAssetDir((dir / "anim").string());
  struct Case {
    const char* what;
    const char* component;  // with %s where the name goes
    const char* right;
    const char* wrong;
    const char* message;
  } cases[] = {
      {"sprite", R"({"type": "Image", "sprite": "%s"})", "ui_plate", "ui_plat",
       "t.json: A/B: Image.sprite: no sprite 'ui_plat' (sprites/ui_plat.svg)"},
      {"slider sprite", R"({"type": "Slider", "fillSprite": "%s"})", "ui_health_fill", "ui_health_fil",
       "t.json: A/B: Slider.fillSprite: no sprite 'ui_health_fil'"},
      {"sprite in a list", R"({"type": "Probe", "pictures": ["balloon", "%s"]})", "bg_fluid", "bg_fluit",
       "t.json: A/B: Probe.pictures: no sprite 'bg_fluit'"},
      {"controller", R"({"type": "Animator", "controller": "%s"})", "swim", "swimm",
       "t.json: A/B: Animator.controller: anim/swimm.json: no such controller file"},
      {"clip", R"({"type": "Animator", "controller": "%s"})", "swim", "kick",
       "t.json: A/B: Animator.controller: anim/kick.json: states[0].clip: anim/clips/kik.json: no such clip file"},
      {"frame of a clip", R"({"type": "Animator", "controller": "%s"})", "swim", "blink",
       "t.json: A/B: Animator.controller: anim/blink.json: states[0].clip: anim/clips/blink.json: no sprite 'hero_swim_9'"},
      {"sound", R"({"type": "SoundPlayer", "clip": "%s"})", "tap", "tapp",
       "t.json: A/B: SoundPlayer.clip: no sound 'tapp' (sounds/tapp.wav)"},
      {"button sound", R"({"type": "Button", "clickSound": "%s"})", "button", "buton",
       "t.json: A/B: Button.clickSound: no sound 'buton'"},
  };
  auto scene = [](const char* component, const char* name) {
    std::string c = component;
    c.replace(c.find("%s"), 2, name);
    return R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [)" + c + "]}]}]}";
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refusal(scene(c.component, c.right)), "") << c.what;
    std::string m = Refusal(scene(c.component, c.wrong));
    EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": got \"" << m << "\"";
  }
  SetAnimationAssetDir("");
}

TEST_F(SceneFileTest, BuildsValuesReferencesCallsAndAnchoredRects) {
  Load(R"({
    "primaryButton": "Panel/Body",
    "objects": [
      {"name": "Panel", "tag": "ui", "rect": [100, 200, 400, 600], "children": [
        {"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [10, 20], "offsetMax": [-10, -20]}},
        {"name": "Badge", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [-5, 5], "size": [50, 40]}},
        {"name": "Body", "active": false, "components": [{"type": "Probe", "tint": "signal"}]}
      ]},
      {"name": "World", "position": [1, 2, 3], "scale": [2, 2, 1], "rotation": 45, "components": [{"type": "Probe",
        "flag": true, "count": 7, "speed": 1.5, "word": "hi", "size": [3, 4], "tint": [1, 0.5, 0], "mode": "busy",
        "levels": [1, 2], "target": "Panel/Body", "others": ["Panel", "World"], "buddy": "Panel/Body",
        "calls": [{"target": "Panel/Body", "component": "Probe", "handler": "Hit", "arg": 3}]}]}
    ]})");
  Scene& s = t.scene();
  auto* w = Get("World")->GetComponent<Probe>();
  auto* body = Get("Body");
  EXPECT_TRUE(w->flag);
  EXPECT_EQ(w->count, 7);
  EXPECT_EQ(w->speed, 1.5f);
  EXPECT_EQ(w->word, "hi");
  EXPECT_EQ(w->size, (Vec2{3, 4}));
  EXPECT_EQ(w->tint, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(body->GetComponent<Probe>()->tint, (Color{1, 0.25f, 0, 0.5f})) << "a colour by name";
  EXPECT_EQ(w->mode, 1);
  EXPECT_EQ(w->levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(w->target, body);
  EXPECT_EQ(w->others, (std::vector<SceneObject*>{Get("Panel"), Get("World")}));
  EXPECT_EQ(w->buddy, body->GetComponent<Probe>());
  ASSERT_EQ(w->calls.size(), 1u);
  EXPECT_TRUE(w->calls[0].Invoke());
  EXPECT_EQ(body->GetComponent<Probe>()->hits, 3);
  EXPECT_EQ(Get("World")->localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(Get("World")->localRotation, 45);
  EXPECT_EQ(Get("Panel")->tag, "ui");
  EXPECT_FALSE(body->activeSelf());
  EXPECT_EQ(s.primaryButton, body);
  // Anchors place rects inside the parent's rect, which can later change shape.
  EXPECT_EQ(Get("Panel")->rect, (Rect{100, 200, 400, 600}));
  EXPECT_EQ(Get("Fill")->rect, (Rect{10, 20, 380, 560}));
  EXPECT_EQ(Get("Badge")->rect, (Rect{345, 5, 50, 40}));
  Get("Panel")->rect = {0, 0, 800, 300};
  Get("Fill")->ApplyAnchors(800, 300);
  Get("Badge")->ApplyAnchors(800, 300);
  EXPECT_EQ(Get("Fill")->rect, (Rect{10, 20, 780, 260}));
  EXPECT_EQ(Get("Badge")->rect, (Rect{745, 5, 50, 40}));
}

TEST_F(SceneFileTest, IncludesAreIndependentAndTakeOverrides) {
  // The prefab points inside itself with "./" paths; the including file renames and retunes.
  Prefab("row", R"({"root": {"name": "row", "rect": [0, 0, 300, 50],
    "components": [{"type": "Probe", "target": "./label", "word": "plain"}],
    "children": [{"name": "label", "rect": [5, 5, 100, 40], "components": [{"type": "Probe", "count": 1}]}]}})");
  Load(R"({"objects": [{"name": "List", "components": [{"type": "Probe"}], "children": [
      {"name": "first", "include": "row"},
      {"name": "second", "include": "row", "rect": [0, 60, 300, 50],
       "components": [{"type": "Probe", "word": "tuned"}],
       "overrides": {"label": {"name": "caption", "components": [{"type": "Probe", "count": 2, "target": "List"}]}}}
    ]}]})");
  Scene& s = t.scene();
  SceneObject* first = Get("first");
  SceneObject* second = Get("second");
  EXPECT_EQ(first->Path(), "List/first");
  EXPECT_EQ(first->GetComponent<Probe>()->target, first->children()[0]);
  EXPECT_EQ(second->GetComponent<Probe>()->target->Path(), "List/second/caption");
  EXPECT_EQ(first->GetComponent<Probe>()->word, "plain");
  EXPECT_EQ(second->GetComponent<Probe>()->word, "tuned");
  EXPECT_EQ(second->rect, (Rect{0, 60, 300, 50}));
  auto* caption = s.Find("caption", true)->GetComponent<Probe>();
  EXPECT_EQ(caption->count, 2);
  EXPECT_EQ(caption->target, Get("List"));
  EXPECT_EQ(first->children()[0]->GetComponent<Probe>()->count, 1);
  EXPECT_EQ(first->children()[0]->name(), "label");
}

TEST_F(SceneFileTest, PrefabCopiedAtRunTimeIsWiredToItselfAndJoinsAtTheFrameEnd) {
  Prefab("spark", R"({"root": {"name": "spark", "components": [{"type": "Probe", "target": "./core", "others": ["Home"],
    "calls": [{"target": ".", "component": "Probe", "handler": "Hit", "arg": 1}]}],
    "children": [{"name": "core", "components": [{"type": "Probe"}]}]}})");
  t.engine.RegisterScene("spawn", [](Scene& s) { s.Create("Home")->AddComponent<Spawner>()->prefab = "spark"; });
  t.engine.LoadScene("spawn");
  Scene& s = t.scene();
  SceneObject* home = Get("Home");
  t.engine.Step();
  SceneObject* a = home->GetComponent<Spawner>()->made;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Path(), "Home/spark(Clone)");
  auto* p = a->GetComponent<Probe>();
  // References inside the prefab point into this copy, and were in place for OnCreate.
  EXPECT_EQ(p->target, a->children()[0]);
  EXPECT_EQ(p->targetAtCreate, a->children()[0]->Path() + "#" + std::to_string(a->children()[0]->id()));
  EXPECT_EQ(p->others, std::vector<SceneObject*>{home});
  p->calls[0].Invoke();
  EXPECT_EQ(p->hits, 1);
  EXPECT_EQ(s.PendingCopies(), 0u);  // joined at the end of the frame
  // A second copy is a separate object tree.
  SceneObject* b = SceneFiles::CopyPrefab(s, "spark");
  EXPECT_NE(b->children()[0], a->children()[0]);
  EXPECT_EQ(b->GetComponent<Probe>()->target, b->children()[0]);
  EXPECT_THROW(SceneFiles::CopyPrefab(s, "nothing"), SceneFileError);
}

TEST_F(SceneFileTest, TemplatesAreFoundAndCopiedByTheirMark) {
  Load(R"({"objects": [
      {"name": "coin", "components": [{"type": "Probe", "count": 1}]},
      {"name": "Pile", "children": [{"name": "coin", "template": true, "active": false,
        "components": [{"type": "Probe", "count": 5}]}]}
    ]})");
  Scene& s = t.scene();
  SceneObject* tmpl = s.FindTemplate("coin");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->Path(), "Pile/coin");  // not the first "coin" in the scene
  SceneObject* copy = s.CopyTemplate("coin");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), Get("Pile"));
  EXPECT_EQ(copy->GetComponent<Probe>()->count, 5);
  EXPECT_FALSE(copy->isTemplate);
  EXPECT_EQ(s.CopyTemplate("nothing"), nullptr);
}

TEST_F(SceneFileTest, ListLayoutsArrangeChildrenAndSizeTheScrollContent) {
  Load(R"({"objects": [{"name": "View", "rect": [0, 0, 400, 250],
    "components": [{"type": "ScrollView", "content": "View/Content"}], "children": [
      {"name": "Content", "rect": [0, 0, 400, 0], "components": [{"type": "VerticalLayout", "paddingLeft": 10,
        "paddingRight": 20, "paddingTop": 5, "paddingBottom": 5, "spacing": 10, "childHeight": 100}],
        "children": [{"name": "a"}, {"name": "b", "active": false}, {"name": "c"}, {"name": "d", "rect": [0, 0, 1, 30]}]},
      {"name": "Grid", "rect": [0, 0, 250, 10], "components": [{"type": "GridLayout", "cellSize": [50, 40],
        "spacing": [10, 5], "paddingLeft": 15, "paddingTop": 15, "fitContent": true}],
        "children": [{"name": "g0"}, {"name": "g1"}, {"name": "g2"}, {"name": "g3"}, {"name": "g4"}]}
    ]}]})");
  EXPECT_EQ(Get("a")->rect, (Rect{10, 5, 370, 100}));
  EXPECT_EQ(Get("c")->rect, (Rect{10, 115, 370, 100}));  // the inactive row takes no room
  EXPECT_EQ(Get("d")->rect, (Rect{10, 225, 370, 100}));
  EXPECT_EQ(Get("Content")->rect.h, 330);
  auto* view = Get("View")->GetComponent<ScrollView>();
  EXPECT_EQ(view->MaxOffset(), 80);
  // A row switched on is laid out in the next frame.
  Get("b")->SetActive(true);
  t.engine.Step();
  EXPECT_EQ(Get("c")->rect.y, 225);
  EXPECT_EQ(Get("Content")->rect.h, 440);
  EXPECT_EQ(view->MaxOffset(), 190);
  // The grid fits (250 - 15 + 10) / 60 = 4 columns.
  EXPECT_EQ(Get("g3")->rect, (Rect{195, 15, 50, 40}));
  EXPECT_EQ(Get("g4")->rect, (Rect{15, 60, 50, 40}));
  EXPECT_EQ(Get("Grid")->rect.h, 100);
}

TEST_F(SceneFileTest, LocalizedLabelReadsItsKeyAgainWhenTheLocaleChanges) {
  auto& loc = t.engine.locale;
  loc.SetEntry("en", "UI", "HELLO", "Hello");
  loc.SetEntry("fr", "UI", "HELLO", "Bonjour");
  Load(R"({"objects": [{"name": "Greeting", "components": [
    {"type": "TextLabel"}, {"type": "LocalizedText", "key": "HELLO", "prefix": "- ", "suffix": "!"}]}]})");
  auto* label = Get("Greeting")->GetComponent<TextLabel>();
  EXPECT_EQ(label->text, "- Hello!");
  loc.SetSelectedLocale(LocaleId::FromCode("fr"));
  t.engine.Step();
  EXPECT_EQ(label->text, "- Bonjour!");
  loc.SetEntry("fr", "UI", "HELLO", "Salut");
  t.engine.Step();
  EXPECT_EQ(label->text, "- Salut!");
}

}  // namespace
