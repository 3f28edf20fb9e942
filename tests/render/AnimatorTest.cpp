// The animation controller: tracks and easings, transitions on parameters, events, speed, and
// the data files (refusals name the file and the place).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Scene.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Notes every handler call, in order.
class Listener : public Component {
  ENGINE_COMPONENT(Listener)
 public:
  std::vector<int> calls;
  Animator* switchOnCall = nullptr;  // when set, "Hit" moves that animator to state "other"
  void Hit(int arg) {
    calls.push_back(arg);
    if (switchOnCall) switchOnCall->Play("other");
  }
  void Done() { calls.push_back(-1); }
};
const Description Listener::description{kTypeName, {
    Bind("Hit", &Listener::Hit),
    Bind("Done", &Listener::Done),
}};

// Sets fields by name as a scene file would, and notes every field it is shown.
class FieldSetter : public FieldVisitor {
 public:
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, float, std::less<>> numbers;
  std::vector<std::string> seen;

  void Field(std::string_view n, std::string& v) override {
    Note(n);
    if (auto it = texts.find(n); it != texts.end()) v = it->second;
  }
  void Field(std::string_view n, float& v) override {
    Note(n);
    if (auto it = numbers.find(n); it != numbers.end()) v = it->second;
  }
  void Field(std::string_view n, bool&) override { Note(n); }
  void Field(std::string_view n, int&) override { Note(n); }
  void Field(std::string_view n, Vec2&) override { Note(n); }
  void Field(std::string_view n, Vec3&) override { Note(n); }
  void Field(std::string_view n, Color&) override { Note(n); }
  void Field(std::string_view n, Rect&) override { Note(n); }
  void Field(std::string_view n, std::vector<std::string>&) override { Note(n); }
  void Field(std::string_view n, std::vector<int>&) override { Note(n); }
  void Field(std::string_view n, std::vector<float>&) override { Note(n); }
  void Enum(std::string_view n, int&, const std::vector<std::string_view>&) override { Note(n); }
  void Field(std::string_view n, std::vector<HandlerRef>&) override { Note(n); }
  void Ref(std::string_view n, SceneObject*&) override { Note(n); }
  void Ref(std::string_view n, std::vector<SceneObject*>&) override { Note(n); }
  void ComponentRef(std::string_view n, void*, std::string_view, Resolver) override { Note(n); }
  void ComponentRefList(std::string_view n, void*, std::string_view, bool (*)(SceneObject&, void*)) override {
    Note(n);
  }

 private:
  void Note(std::string_view n) { seen.emplace_back(n); }
};

class Animation : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("anim_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
           "animations";
    fs::create_directories(dir_ / "clips");
    SetAnimationAssetDir(dir_.string());
  }
  void TearDown() override {
    SetAnimationAssetDir("");
    fs::remove_all(dir_.parent_path());
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

  std::shared_ptr<const AnimatorController> Controller(const std::string& json) {
    std::string error;
    auto c = ParseAnimatorController(json, "test.json", &error);
    EXPECT_TRUE(c) << error;
    return c;
  }
  // An object with a sprite and an animator playing `json`.
  Animator* Animated(const std::string& json, const std::string& name = "cell") {
    SceneObject* o = t.scene().Create(name);
    o->AddComponent<SpriteDisplay>();
    auto* an = o->AddComponent<Animator>();
    an->controller = Controller(json);
    return an;
  }

  TestEngine t;
  fs::path dir_;
};

// One non-looping state whose clip has a single track from `from` to `to` over one second.
std::string OneTrack(const std::string& type, const std::string& from, const std::string& to,
                     const std::string& ease = "linear", const std::string& target = "") {
  return R"({"states": [{"name": "s", "loop": false, "clip": {"tracks": [{"type": ")" + type +
         R"(", "target": ")" + target + R"(", "keys": [{"time": 0, "value": )" + from + R"(, "ease": ")" + ease +
         R"("}, {"time": 1, "value": )" + to + "}]}]}}]}";
}

TEST_F(Animation, EasingsShapeTheWayBetweenKeys) {
  struct Case {
    const char* ease;
    float at, x;
  } cases[] = {
      {"linear", 0.25f, 2.5f},   {"linear", 1.0f, 10},     {"easeIn", 0.5f, 2.5f},  {"easeIn", 0.25f, 0.625f},
      {"easeOut", 0.5f, 7.5f},   {"easeOut", 0.25f, 4.375f}, {"easeInOut", 0.25f, 1.25f},
      {"easeInOut", 0.75f, 8.75f}, {"step", 0.99f, 0},     {"step", 1.0f, 10},      {"linear", 3.0f, 10},
  };
  for (const Case& c : cases) {
    Animator* an = Animated(OneTrack("position", "[0, 0]", "[10, 4, 2]", c.ease));
    an->Advance(c.at);
    EXPECT_NEAR(an->object().localPosition.x, c.x, 1e-4) << c.ease << " at " << c.at;
  }
}

TEST_F(Animation, EachTrackKindWritesItsTarget) {
  // A panel with a caption below a card: the tracks name the parts by path.
  SceneObject* panel = t.scene().Create("panel");
  SceneObject* card = t.scene().Create("card");
  card->SetParent(panel);
  SceneObject* caption = t.scene().Create("caption");
  caption->SetParent(card);
  auto* label = caption->AddComponent<TextLabel>();
  auto* img = card->AddComponent<Image>();
  auto* sprite = panel->AddComponent<SpriteDisplay>();
  SceneObject* badge = t.scene().Create("badge");
  badge->SetParent(panel);
  auto* an = panel->AddComponent<Animator>();
  an->controller = Controller(R"({"states": [{"name": "open", "loop": false, "clip": {"tracks": [
      {"type": "scale", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3}]},
      {"type": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]},
      {"type": "color", "target": "card/caption", "keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 1, "value": [1, 0.5, 0, 0]}]},
      {"type": "alpha", "target": "card", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
      {"type": "rect", "target": "card", "keys": [{"time": 0, "value": [0, 0, 100, 50]}, {"time": 1, "value": [100, 200, 300, 150]}]},
      {"type": "sprite", "keys": [{"time": 0, "value": "a"}, {"time": 0.5, "value": "b"}]},
      {"type": "active", "target": "badge", "keys": [{"time": 0, "value": false}, {"time": 0.75, "value": true}]}
  ]}}]})");
  an->Advance(0.5f);
  EXPECT_EQ(panel->localScale, (Vec3{2, 2, 1}));
  EXPECT_FLOAT_EQ(panel->localRotation, 45);
  EXPECT_EQ(label->color, (Color{0.5f, 0.25f, 0, 0.5f}));
  EXPECT_FLOAT_EQ(img->color.a, 0.5f);
  EXPECT_EQ(img->color.r, 1);  // alpha leaves the rest
  EXPECT_EQ(card->rect, (Rect{50, 100, 200, 100}));
  EXPECT_EQ(sprite->sprite, "b");
  EXPECT_FALSE(badge->activeSelf());
  an->Advance(0.25f);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(sprite->sprite, "b");
}

TEST_F(Animation, MissingTargetsAreReportedOnceAndSkipped) {
  Animator* an = Animated(OneTrack("alpha", "0", "1", "linear", "card/caption"), "panel");
  an->Advance(0.5f);
  an->Advance(0.1f);
  int errors = 0;
  for (const auto& l : t.engine.log.Lines())
    if (l.level == LogLevel::Error) {
      ++errors;
      EXPECT_NE(l.text.find("no object 'card/caption' below it"), std::string::npos) << l.text;
      EXPECT_NE(l.text.find("'panel'"), std::string::npos) << l.text;
    }
  EXPECT_EQ(errors, 1);
}

TEST_F(Animation, APartDestroyedWhilePlayingIsLetGoAndItsSuccessorFound) {
  SceneObject* panel = t.scene().Create("panel");
  auto* an = panel->AddComponent<Animator>();
  an->controller = Controller(OneTrack("alpha", "0", "1", "linear", "card"));
  SceneObject* card = t.scene().Create("card", panel);
  card->AddComponent<Image>();
  t.engine.Step();
  an->Advance(0.25f);
  t.scene().Destroy(card);
  t.engine.Step();  // removed at the end of the frame
  an->Advance(0.25f);  // nothing to write to, and no write to the old one
  SceneObject* again = t.scene().Create("card", panel);
  auto* img = again->AddComponent<Image>();
  t.engine.Step();
  an->Advance(0.1f);
  EXPECT_GT(img->color.a, 0.5f);
  EXPECT_LT(img->color.a, 1.0f);
}

TEST_F(Animation, SpriteFramesLoopAtTheirRate) {
  Animator* an = Animated(R"({"states": [{"name": "swim", "clip": {"frames": ["f0", "f1", "f2", "f3"], "fps": 8}}]})");
  auto* sd = an->object().GetComponent<SpriteDisplay>();
  std::vector<std::string> shown;
  for (int i = 0; i < 10; ++i) {
    an->Advance(0.125f);
    shown.push_back(sd->sprite);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"f1", "f2", "f3", "f0", "f1", "f2", "f3", "f0", "f1", "f2"}));
  // A copy plays on its own sprite, not on the template's.
  SceneObject* copy = t.scene().Copy(an->object());
  auto* can = copy->GetComponent<Animator>();
  can->Advance(0.25f);
  EXPECT_EQ(copy->GetComponent<SpriteDisplay>()->sprite, "f2");
  EXPECT_EQ(sd->sprite, "f2");
  can->Advance(0.125f);
  EXPECT_EQ(copy->GetComponent<SpriteDisplay>()->sprite, "f3");
  EXPECT_EQ(sd->sprite, "f2");
}

// A crowd's state (one looping frame list, nothing that can leave it) steps on a short path; a
// transition that never holds keeps its twin on the general one. Both must agree exactly, in
// time and frame, for small, uneven, exact-length and many-pass steps.
TEST_F(Animation, ALoopOnlyStateStepsExactlyAsTheGeneralPath) {
  const std::string clip = R"("clip": {"frames": ["f0", "f1", "f2", "f3", "f4"], "fps": 7.3})";
  Animator* quick = Animated(R"({"states": [{"name": "swim", "speed": 1.1, )" + clip + "}]}");
  Animator* general = Animated(R"({"parameters": [{"name": "never", "type": "bool"}],
    "states": [{"name": "swim", "speed": 1.1, )" + clip + R"(}, {"name": "other", "clip": {"length": 1}}],
    "transitions": [{"from": "swim", "to": "other", "conditions": [{"parameter": "never", "op": "is", "value": true}]}]})");
  quick->speed = general->speed = 1.37f;
  const float len = 5 / 7.3f;
  std::vector<float> steps{1 / 60.0f, 0.0f, 1 / 61.0f, 0.013f, len / (1.1f * 1.37f), 3.1f, 0.2f, 40.0f, 1e-7f, 0.05f};
  for (int i = 0; i < 400; ++i) steps.push_back(1 / 60.0f * (1 + (i % 7) * 0.1f));
  auto* qs = quick->object().GetComponent<SpriteDisplay>();
  auto* gs = general->object().GetComponent<SpriteDisplay>();
  for (size_t i = 0; i < steps.size(); ++i) {
    quick->Advance(steps[i]);
    general->Advance(steps[i]);
    ASSERT_EQ(quick->stateTime(), general->stateTime()) << "step " << i;
    ASSERT_EQ(qs->sprite, gs->sprite) << "step " << i;
  }
  // Code that sets the sprite meanwhile is overwritten only at the next frame change, as before.
  qs->sprite = gs->sprite = "hand";
  for (int i = 0; i < 30; ++i) {
    quick->Advance(1 / 60.0f);
    general->Advance(1 / 60.0f);
    ASSERT_EQ(qs->sprite, gs->sprite) << "frame " << i;
  }
  // A new controller leaves the short path.
  general->controller = quick->controller = Controller(R"({"states": [{"name": "s", "clip": {"frames": ["g0", "g1"], "fps": 2}}]})");
  quick->Advance(0.6f);
  EXPECT_EQ(qs->sprite, "g1");
}

const char* kMachine = R"({
  "parameters": [
    {"name": "go", "type": "trigger"}, {"name": "on", "type": "bool"},
    {"name": "LEVEL", "type": "int"}, {"name": "f", "type": "float", "default": 0.25}
  ],
  "defaultState": "idle",
  "states": [
    {"name": "idle", "clip": {"length": 1}}, {"name": "ran", "clip": {"length": 1}},
    {"name": "lit", "clip": {"length": 1}}, {"name": "two", "clip": {"length": 1}},
    {"name": "high", "clip": {"length": 1}}, {"name": "low", "clip": {"length": 1}},
    {"name": "fast", "clip": {"length": 1}}, {"name": "once", "loop": false, "clip": {"length": 0.5}}
  ],
  "transitions": [
    {"from": "idle", "to": "ran", "conditions": [{"parameter": "go", "op": "trigger"}]},
    {"from": "idle", "to": "lit", "conditions": [{"parameter": "on", "op": "is", "value": true}]},
    {"to": "two", "conditions": [{"parameter": "LEVEL", "op": "equals", "value": 2}]},
    {"from": "idle", "to": "high", "conditions": [{"parameter": "LEVEL", "op": "greater", "value": 5}]},
    {"from": "idle", "to": "low", "conditions": [{"parameter": "LEVEL", "op": "less", "value": 0}]},
    {"from": "idle", "to": "fast", "conditions": [{"parameter": "f", "op": "greater", "value": 0.5}]},
    {"from": "ran", "to": "once", "conditions": [{"parameter": "go", "op": "trigger"}]},
    {"from": "once", "to": "idle", "onClipEnd": true}
  ]
})";

TEST_F(Animation, TransitionsFollowEachKindOfParameter) {
  struct Case {
    const char* what;
    void (*set)(Animator&);
    const char* state;
  } cases[] = {
      {"nothing set", [](Animator&) {}, "idle"},
      {"trigger", [](Animator& a) { a.SetTrigger("go"); }, "ran"},
      {"bool true", [](Animator& a) { a.SetBool("on", true); }, "lit"},
      {"bool false", [](Animator& a) { a.SetBool("on", false); }, "idle"},
      {"int equals", [](Animator& a) { a.SetInteger("LEVEL", 2); }, "two"},
      {"int greater", [](Animator& a) { a.SetInteger("LEVEL", 6); }, "high"},
      {"int not greater", [](Animator& a) { a.SetInteger("LEVEL", 5); }, "idle"},
      {"int less", [](Animator& a) { a.SetInteger("LEVEL", -1); }, "low"},
      {"float greater", [](Animator& a) { a.SetFloat("f", 0.75f); }, "fast"},
      {"float default", [](Animator& a) { a.SetFloat("f", a.GetFloat("f")); }, "idle"},
  };
  for (const Case& c : cases) {
    Animator* an = Animated(kMachine);
    an->Advance(0.1f);
    c.set(*an);
    an->Advance(0.1f);
    EXPECT_EQ(an->currentState(), c.state) << c.what;
  }
}

TEST_F(Animation, TriggersAreUsedUpAndClipEndsMoveOn) {
  Animator* an = Animated(kMachine);
  an->SetTrigger("go");
  an->Advance(0.1f);
  ASSERT_EQ(an->currentState(), "ran");
  an->Advance(0.1f);  // the trigger went with the first switch
  EXPECT_EQ(an->currentState(), "ran");
  an->SetTrigger("go");
  an->Advance(0.3f);
  EXPECT_EQ(an->currentState(), "once");
  an->Advance(0.3f);  // 0.3 + 0.3 passes the end of 0.5 s
  EXPECT_EQ(an->currentState(), "idle");
  // "From any state" into the state it is in does not restart it.
  an->SetInteger("LEVEL", 2);
  an->Advance(0.1f);
  ASSERT_EQ(an->currentState(), "two");
  an->Advance(0.2f);
  EXPECT_FLOAT_EQ(an->stateTime(), 0.3f);
}

TEST_F(Animation, AFinishedClipWaitsForItsConditionsEvenWhenHeld) {
  Animator* an = Animated(R"({
    "parameters": [{"name": "open", "type": "bool"}],
    "states": [{"name": "show", "loop": false, "clip": {"length": 0.5}}, {"name": "next", "clip": {"length": 1}}],
    "transitions": [{"from": "show", "to": "next", "onClipEnd": true,
                     "conditions": [{"parameter": "open", "op": "is", "value": true}]}]})");
  an->Advance(0.6f);
  EXPECT_EQ(an->currentState(), "show");  // at its end, the condition does not hold
  an->speed = 0;
  an->SetBool("open", true);
  an->Advance(0.1f);
  EXPECT_EQ(an->currentState(), "next");
}

TEST_F(Animation, ParametersSetBeforeTheControllerAreKept) {
  SceneObject* o = t.scene().Create("cell");
  auto* an = o->AddComponent<Animator>();
  an->SetInteger("LEVEL", 2);
  EXPECT_EQ(an->GetInteger("LEVEL"), 2);  // no controller yet: kept by name
  an->controller = Controller(kMachine);
  an->Advance(0.1f);
  EXPECT_EQ(an->currentState(), "two");
  EXPECT_EQ(an->GetInteger("LEVEL"), 2);
}

// A looping one-second clip with events at 0.25 (arg 1), 0.5 (arg 2) and 1 (the end: "Done").
const char* kEvents = R"({"states": [
  {"name": "s", "clip": {"length": 1, "events": [
    {"time": 0.5, "handler": "Hit", "arg": 2, "component": "Listener"},
    {"time": 0.25, "handler": "Hit", "arg": 1},
    {"time": 1, "handler": "Done"}]}},
  {"name": "other", "clip": {"length": 1}}]})";

TEST_F(Animation, EventsFireOncePerPassWhateverTheStep) {
  struct Case {
    float step;
    int frames;
    std::vector<int> calls;
  } cases[] = {
      {0.4f, 1, {1}},
      {0.4f, 2, {1, 2}},
      {0.4f, 3, {1, 2, -1}},                  // 0.8 .. 1.2 wraps: the end, nothing at 0 .. 0.2
      {0.4f, 4, {1, 2, -1, 1, 2}},            // 0.2 .. 0.6
      {1.0f, 2, {1, 2, -1, 1, 2, -1}},        // a step of exactly one pass
      {2.6f, 1, {1, 2, -1, 1, 2, -1, 1, 2}},  // one frame over two and a half passes
      {1 / 60.0f, 61, {1, 2, -1}},
  };
  for (const Case& c : cases) {
    Animator* an = Animated(kEvents);
    auto* l = an->object().AddComponent<Listener>();
    for (int i = 0; i < c.frames; ++i) an->Advance(c.step);
    EXPECT_EQ(l->calls, c.calls) << c.step << " x " << c.frames;
  }
}

TEST_F(Animation, SpeedZeroHoldsThePoseAndFiresNothing) {
  Animator* an = Animated(R"({"states": [{"name": "s", "clip": {"length": 1,
      "tracks": [{"type": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [10, 0]}]}],
      "events": [{"time": 0.5, "handler": "Hit"}]}}]})");
  auto* l = an->object().AddComponent<Listener>();
  an->Advance(0.5f);  // lands on the event: fired once
  ASSERT_EQ(l->calls.size(), 1u);
  an->speed = 0;
  for (int i = 0; i < 10; ++i) an->Advance(1 / 60.0f);
  EXPECT_EQ(l->calls.size(), 1u);
  EXPECT_FLOAT_EQ(an->object().localPosition.x, 5);
  an->object().localPosition.x = 7;  // a held pose is not written again
  an->Advance(1 / 60.0f);
  EXPECT_FLOAT_EQ(an->object().localPosition.x, 7);
  an->speed = 2;
  an->Advance(0.125f);  // 0.5 .. 0.75
  EXPECT_FLOAT_EQ(an->object().localPosition.x, 7.5f);
  EXPECT_EQ(l->calls.size(), 1u);
}

TEST_F(Animation, AClipThatEndsFiresItsLastEventOnce) {
  Animator* an = Animated(R"({"states": [{"name": "s", "loop": false, "clip": {"length": 1,
      "events": [{"time": 1, "handler": "Done"}]}}]})");
  auto* l = an->object().AddComponent<Listener>();
  for (int i = 0; i < 5; ++i) an->Advance(0.4f);
  EXPECT_EQ(l->calls, (std::vector<int>{-1}));
  EXPECT_FLOAT_EQ(an->stateTime(), 1);
}

TEST_F(Animation, AHandlerThatSwitchesStateEndsTheWalk) {
  Animator* an = Animated(kEvents);
  auto* l = an->object().AddComponent<Listener>();
  l->switchOnCall = an;
  an->Advance(0.9f);  // passes 0.25 and 0.5; the first call moves on
  EXPECT_EQ(l->calls, (std::vector<int>{1}));
  EXPECT_EQ(an->currentState(), "other");
}

TEST_F(Animation, ABlendMovesFromTheHeldPose) {
  Animator* an = Animated(R"({
    "parameters": [{"name": "go", "type": "trigger"}],
    "states": [
      {"name": "a", "clip": {"tracks": [{"type": "position", "keys": [{"time": 0, "value": [0, 0]}]}]}},
      {"name": "b", "clip": {"length": 1, "tracks": [{"type": "position", "keys": [{"time": 0, "value": [10, 0]}]}]}},
      {"name": "c", "clip": {"length": 1, "tracks": [{"type": "position", "keys": [{"time": 0, "value": [20, 0]}]}]}}],
    "transitions": [
      {"from": "a", "to": "b", "blend": 0.5, "conditions": [{"parameter": "go", "op": "trigger"}]},
      {"from": "b", "to": "c", "conditions": [{"parameter": "go", "op": "trigger"}]}]})");
  an->Advance(0.1f);
  an->SetTrigger("go");
  an->Advance(0.25f);
  EXPECT_FLOAT_EQ(an->object().localPosition.x, 5);  // half way through the blend
  an->Advance(0.5f);
  EXPECT_FLOAT_EQ(an->object().localPosition.x, 10);
  an->SetTrigger("go");
  an->Advance(0.01f);  // no blend: at once
  EXPECT_FLOAT_EQ(an->object().localPosition.x, 20);
}

TEST_F(Animation, ScenesNameTheControllerAndPerStateSpeedScales) {
  Write("clips/spin.json", R"({"tracks": [{"type": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 4, "value": 360}]}]})");
  Write("spin.json", R"({"states": [{"name": "spin", "clip": "spin", "speed": 2}]})");
  t.engine.Step();  // a running scene: an animator added now is created at once
  // As the scene loader does: fields first, then the component joins its object.
  FieldSetter set;
  set.texts["controller"] = "spin";
  set.numbers["speed"] = 1;
  auto made = std::make_unique<Animator>();
  made->speed = 0.5f;
  made->VisitFields(set);
  EXPECT_EQ(set.seen, (std::vector<std::string>{"controller", "speed", "unscaledTime"}));
  SceneObject* o = t.scene().Create("wheel");
  auto* an = static_cast<Animator*>(o->Attach(std::move(made)));
  ASSERT_TRUE(an->controller);  // resolved by the creation step
  EXPECT_EQ(an->speed, 1);
  // Code may set the name after the creation step: the first frame looks it up.
  SceneObject* bad = t.scene().Create("broken");
  bad->AddComponent<Animator>()->controllerName = "nothing_here";
  t.engine.Step();
  EXPECT_EQ(an->controller, LoadAnimatorController("spin", nullptr));  // one copy by name
  an->Advance(0.5f);  // with the engine's frame: 0.5 + 1/60 s at twice the speed, 90 degrees a second
  EXPECT_NEAR(o->localRotation, 93, 1e-3);
  bool reported = false;
  for (const auto& l : t.engine.log.Lines())
    reported |= l.level == LogLevel::Error && l.text.find("'broken'") != std::string::npos &&
                l.text.find("animations/nothing_here.json") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(Animation, BadFilesAreRefusedWithFileAndPlace) {
  Write("clips/wobbly.json", R"({"tracks": [{"type": "position", "keys": [{"time": 0, "value": [0, 0], "ease": "bounce"}]}]})");
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"states": [)", "animations/bad.json: not valid JSON"},
      {R"({"states": [{"name": "a", "clip": {}}], "transitions": [{"from": "a", "to": "run", "onClipEnd": true}]})",
       "animations/bad.json: transitions[0].to: no state \"run\""},
      {R"({"states": [{"name": "a", "clip": {"tracks": [{"type": "position", "keys": [{"time": 0, "value": [0, 0], "ease": "bounce"}]}]}}]})",
       "animations/bad.json: states[0].clip.tracks[0].keys[0].ease: unknown easing \"bounce\""},
      {R"({"states": [{"name": "a", "clip": {"tracks": [{"type": "wobble", "keys": []}]}}]})",
       "animations/bad.json: states[0].clip.tracks[0].type: unknown track type \"wobble\""},
      {R"({"states": [{"name": "a", "clip": "wobbly"}]})",
       "animations/bad.json: states[0].clip: animations/clips/wobbly.json: tracks[0].keys[0].ease: unknown easing"},
      {R"({"states": [{"name": "a", "clip": "missing"}]})",
       "animations/bad.json: states[0].clip: animations/clips/missing.json: no such clip file"},
      {R"({"states": [{"name": "a", "clip": {}}], "transitions": [{"to": "a", "conditions": [{"parameter": "x", "op": "trigger"}]}]})",
       "animations/bad.json: transitions[0].conditions[0].parameter: no parameter \"x\""},
      {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "a", "clip": {}}],
          "transitions": [{"to": "a", "conditions": [{"parameter": "n", "op": "is", "value": true}]}]})",
       "animations/bad.json: transitions[0].conditions[0].op: \"is\" does not apply to the int parameter \"n\""},
      {R"({"states": [{"name": "a", "clip": {"tracks": [{"type": "alpha", "keys": [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}]}}]})",
       "animations/bad.json: states[0].clip.tracks[0].keys[1].time: keys are in time order"},
      {R"({"states": [{"name": "a", "clip": {"tracks": [{"type": "color", "keys": [{"time": 0, "value": [1, 1]}]}]}}]})",
       "animations/bad.json: states[0].clip.tracks[0].keys[0].value: expected a list of 3 to 4 numbers"},
      {R"({"states": [{"name": "a", "clip": {}, "lopo": true}]})", "animations/bad.json: states[0].lopo: unknown key"},
      {R"({"states": [{"name": "a", "clip": {"length": 0.5, "events": [{"time": 1, "handler": "H"}]}}]})",
       "animations/bad.json: states[0].clip.length: shorter than its last key or event"},
      {R"({"states": [{"name": "a", "clip": {}}], "transitions": [{"from": "a", "to": "a"}]})",
       "animations/bad.json: transitions[0]: a transition needs conditions or \"onClipEnd\": true"},
      {R"({"states": [{"name": "a", "clip": {}}], "defaultState": "b"})", "animations/bad.json: defaultState: no state \"b\""},
  };
  for (const Case& c : cases) {
    Write("bad.json", c.text);
    ForgetLoadedAnimations();
    std::string error;
    EXPECT_EQ(LoadAnimatorController("bad", &error), nullptr) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
  }
  std::string error;
  EXPECT_EQ(LoadAnimatorController("../bad", &error), nullptr);
  EXPECT_NE(error.find("bad controller name"), std::string::npos) << error;
}

TEST(AnimationFiles, EveryShippedFileLoads) {
  SetAnimationAssetDir("");
  int controllers = 0;
  for (const auto& e : fs::directory_iterator(fs::path(engine::AssetDir()) / "animations")) {
    if (e.path().extension() != ".json") continue;
    std::string error;
    EXPECT_TRUE(LoadAnimatorController(e.path().stem().string(), &error)) << error;
    ++controllers;
  }
  EXPECT_GT(controllers, 0);
  for (const char* name : {"enemy_swim", "fairy"}) {
    auto c = LoadAnimatorController(name, nullptr);
    ASSERT_TRUE(c) << name;
    ASSERT_EQ(c->states.size(), 1u);
    EXPECT_TRUE(c->states[0].loop);
  }
  // The cell: one looping state per swim style, chosen by LEVEL.
  auto hero = LoadAnimatorController("hero_swim", nullptr);
  ASSERT_TRUE(hero);
  ASSERT_EQ(hero->states.size(), 10u);
  for (const auto& st : hero->states) EXPECT_TRUE(st.loop) << st.name;
  EXPECT_EQ(hero->FindParameter("LEVEL"), 0);
}

}  // namespace
