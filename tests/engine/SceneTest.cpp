#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Records the steps it receives into a shared journal.
struct Journal {
  std::vector<std::string> lines;
};

class Recorder : public Component {
  ENGINE_COMPONENT(Recorder)
 public:
  Journal* journal = nullptr;
  std::string label;
  void Note(const std::string& what) { journal->lines.push_back(label + ":" + what); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override { Note("frame"); }
  void OnDestroy() override { Note("destroy"); }
};
const Description Recorder::description{kTypeName, {}};

// Destroys its own object in its frame step and keeps working afterwards.
class SelfDestroyer : public Component {
  ENGINE_COMPONENT(SelfDestroyer)
 public:
  int* after = nullptr;
  void OnFrame() override {
    scene().Destroy(&object());
    ++*after;  // the rest of the step still runs
  }
};
const Description SelfDestroyer::description{kTypeName, {}};

// Copies a template during its frame step.
class Spawner : public Component {
  ENGINE_COMPONENT(Spawner)
 public:
  SceneObject* tmpl = nullptr;
  SceneObject* made = nullptr;
  void OnFrame() override {
    if (!made) made = scene().Copy(*tmpl);
  }
};
const Description Spawner::description{kTypeName, {}};

// Asks for structural changes while it is torn down: copies a template several times (enough
// to move the object lists in memory) and destroys another object; records which scene was
// current then.
class Meddler : public Component {
  ENGINE_COMPONENT(Meddler)
 public:
  SceneObject* tmpl = nullptr;
  SceneObject* victim = nullptr;
  std::string* sawScene = nullptr;
  int copies = 40;
  void Meddle() {
    if (sawScene) *sawScene = CurrentScene().name() + "/" + (CurrentScene().Find("a") ? "found" : "gone");
    for (int i = 0; i < copies && tmpl; ++i) scene().Copy(*tmpl);
    if (victim) scene().Destroy(victim);
    if (!object().GetComponent<Spawner>()) object().AddComponent<Spawner>();  // joins an object that is going away
  }
  void OnDisable() override { Meddle(); }
  void OnDestroy() override { Meddle(); }
};
const Description Meddler::description{kTypeName, {}};

// Changes the scene from its frame step.
class Loader : public Component {
  ENGINE_COMPONENT(Loader)
 public:
  void OnFrame() override { engine::LoadScene("two"); }
};
const Description Loader::description{kTypeName, {}};

struct SceneFixture : ::testing::Test {
  Journal journal;  // outlives the engine, whose teardown still reports steps
  TestEngine t;
  // Configured before attaching: in a running scene OnCreate runs as the component is added.
  Recorder* Add(SceneObject* o, const std::string& label) {
    auto r = std::make_unique<Recorder>();
    r->journal = &journal;
    r->label = label;
    return static_cast<Recorder*>(o->Attach(std::move(r)));
  }
};

TEST_F(SceneFixture, StepsRunInOrderAndOnlyWhileActive) {
  Scene& s = t.scene();
  auto* a = s.Create("a");
  Add(a, "a");
  auto* b = s.Create("b");
  b->SetActive(false);
  Add(b, "b");
  t.engine.Step();
  t.engine.Step();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:create", "a:enable", "a:first", "a:frame", "a:frame"}));

  journal.lines.clear();
  b->SetActive(true);
  a->SetActive(false);
  t.engine.Step();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"b:create", "b:enable", "a:disable", "b:first", "b:frame"}));
}

TEST_F(SceneFixture, ChildOfInactiveParentSkipsSteps) {
  Scene& s = t.scene();
  auto* panel = s.Create("panel");
  auto* child = s.Create("child", panel);
  Add(child, "c");
  panel->SetActive(false);
  journal.lines.clear();
  t.engine.Steps(3);
  EXPECT_TRUE(journal.lines.empty() || journal.lines == std::vector<std::string>{"c:disable"});
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(SceneFixture, DestroyIsDeferredToTheEndOfTheFrame) {
  Scene& s = t.scene();
  auto* o = s.Create("victim");
  int after = 0;
  auto sd = std::make_unique<SelfDestroyer>();
  sd->after = &after;
  o->Attach(std::move(sd));
  auto* watcher = s.Create("watcher");
  Add(watcher, "w");
  t.engine.Step();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(s.Find("victim"), nullptr);
  EXPECT_EQ(s.objects().size(), 1u);
  // The watcher, later in the list, still ran in the frame of the destruction.
  EXPECT_EQ(journal.lines.back(), "w:frame");
}

TEST_F(SceneFixture, DestroyedObjectIsStillFoundUntilTheFrameEnds) {
  Scene& s = t.scene();
  auto* o = s.Create("x");
  s.Destroy(o);
  EXPECT_EQ(s.Find("x"), o);
  t.engine.Step();
  EXPECT_EQ(s.Find("x"), nullptr);
}

TEST_F(SceneFixture, CopyMadeDuringAFrameCreatesAtOnceAndStartsNextFrame) {
  Scene& s = t.scene();
  auto* tmpl = s.Create("enemy");
  tmpl->tag = "enemy";
  tmpl->localPosition = {3, 4, 0};
  Add(tmpl, "t");
  auto* sp = s.Create("spawner")->AddComponent<Spawner>();
  sp->tmpl = tmpl;
  t.engine.Step();  // template: create, enable, first, frame; spawner copies
  ASSERT_NE(sp->made, nullptr);
  EXPECT_EQ(sp->made->name(), "enemy(Clone)");
  EXPECT_EQ(sp->made->tag, "enemy");
  EXPECT_EQ(sp->made->localPosition, (Vec3{3, 4, 0}));
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"t:create", "t:enable", "t:first", "t:frame", "t:create", "t:enable"}));
  journal.lines.clear();
  t.engine.Step();
  // Next frame: the copy has its first frame before its first frame step.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"t:first", "t:frame", "t:frame"}));
}

// A copy made between frames waits for the end of the coming frame, unless it joins now: then
// it steps in the coming frame, as an object made by Create does.
TEST_F(SceneFixture, ACopyJoinedBetweenFramesStepsInTheComingFrame) {
  Scene& s = t.scene();
  auto* tmpl = s.Create("card");
  tmpl->SetActive(false);
  Add(s.Create("face", tmpl), "t");
  t.engine.Step();
  for (bool join : {false, true}) {
    journal.lines.clear();
    SceneObject* copy = s.Copy(*tmpl);
    copy->SetActive(true);
    if (join) s.JoinNow(copy);
    t.engine.Step();
    const std::vector<std::string> joined{"t:create", "t:enable", "t:first", "t:frame"};
    const std::vector<std::string> waiting{"t:create", "t:enable"};
    EXPECT_EQ(journal.lines, join ? joined : waiting) << (join ? "joined" : "waiting");
    s.Destroy(copy);
    t.engine.Step();
  }
}

TEST_F(SceneFixture, CopyIsDeepAndComponentsAreIndependent) {
  Scene& s = t.scene();
  auto* tmpl = s.Create("Virus");
  auto* child = s.Create("eye", tmpl);
  child->localPosition = {1, 0, 0};
  auto* r = Add(tmpl, "v");
  auto* copy = s.Copy(*tmpl);
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(copy->children()[0]->name(), "eye");
  auto* rc = copy->GetComponent<Recorder>();
  ASSERT_NE(rc, nullptr);
  EXPECT_NE(rc, r);
  EXPECT_EQ(&rc->object(), copy);
  rc->label = "changed";
  EXPECT_EQ(r->label, "v");
}

TEST_F(SceneFixture, FindByTagReturnsCreationOrderFirstMatchFirst) {
  Scene& s = t.scene();
  auto* a = s.Create("enemy");
  a->tag = "enemy";
  auto* b = s.Create("other");
  b->tag = "enemy";
  auto* hidden = s.Create("hidden");
  hidden->tag = "enemy";
  hidden->SetActive(false);
  t.engine.Step();
  auto* c = s.Copy(*a);
  t.engine.Step();
  auto all = s.FindAllWithTag("enemy");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[1], b);
  EXPECT_EQ(all[2], c);
  EXPECT_EQ(s.FindWithTag("enemy"), a);
  EXPECT_EQ(s.Find("hidden"), nullptr);
  EXPECT_EQ(s.Find("hidden", true), hidden);
}

TEST_F(SceneFixture, CopiesAreFoundInTheFrameTheyAreMade) {
  Scene& s = t.scene();
  auto* tmpl = s.Create("enemy");
  tmpl->tag = "enemy";
  auto* a = s.Copy(*tmpl);
  auto* b = s.Copy(*tmpl);
  auto all = s.FindAllWithTag("enemy");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], tmpl);  // the template stays first
  EXPECT_EQ(s.Find("enemy(Clone)"), a);
  // Destroying them at once removes them before they ever join the scene.
  s.Destroy(a);
  s.Destroy(b);
  t.engine.Step();
  EXPECT_EQ(s.FindAllWithTag("enemy").size(), 1u);
  EXPECT_EQ(s.objects().size(), 1u);
}

TEST_F(SceneFixture, TranslateMovesAlongTheObjectsAxesInWorldUnits) {
  Scene& s = t.scene();
  auto* parent = s.Create("parent");
  parent->localScale = {4, 4, 1};
  parent->localPosition = {10, 0, 0};
  auto* child = s.Create("child", parent);
  child->Translate({1, 0, 0});
  EXPECT_NEAR(child->position().x, 11, 1e-5);  // one world unit, not four
  child->localRotation = 90;
  child->Translate({1, 0, 0});
  EXPECT_NEAR(child->position().x, 11, 1e-5);
  EXPECT_NEAR(child->position().y, 1, 1e-5);
}

TEST_F(SceneFixture, DestroyingAParentTakesItsChildren) {
  Scene& s = t.scene();
  auto* p = s.Create("p");
  auto* c = s.Create("c", p);
  Add(c, "c");
  t.engine.Step();
  journal.lines.clear();
  s.Destroy(p);
  t.engine.Step();
  EXPECT_TRUE(s.objects().empty());
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"c:frame", "c:disable", "c:destroy"}));
}

TEST_F(SceneFixture, TimersWaitInScaledGameTimeAndStandStillAtTimeScaleZero) {
  Scene& s = t.scene();
  auto* owner = Add(s.Create("o"), "o");
  int fired = 0;
  s.After(owner, 1.2, [&] { ++fired; });
  t.engine.Steps(71);  // 71/60 s < 1.2 s
  EXPECT_EQ(fired, 0);
  t.engine.clock.timeScale = 0;
  t.engine.Steps(600);
  EXPECT_EQ(fired, 0);
  t.engine.clock.timeScale = 1;
  t.engine.Step();  // 72/60 s = 1.2 s
  EXPECT_EQ(fired, 1);
  t.engine.Steps(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(SceneFixture, TimersAreCancelledWithTheirObject) {
  Scene& s = t.scene();
  auto* o = s.Create("o");
  auto* owner = Add(o, "o");
  int fired = 0;
  s.After(owner, 0.5, [&] { ++fired; });
  s.Destroy(o);
  t.engine.Steps(60);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(s.TimerCount(), 0u);
}

TEST_F(SceneFixture, ClockCountsFramesAndScaledTime) {
  t.engine.Steps(120);
  EXPECT_EQ(t.engine.clock.frameCount, 120);
  EXPECT_NEAR(t.engine.clock.time, 2.0, 1e-9);
  t.engine.clock.timeScale = 0;
  t.engine.Steps(30);
  EXPECT_EQ(t.engine.clock.frameCount, 150);
  EXPECT_NEAR(t.engine.clock.time, 2.0, 1e-9);
  EXPECT_EQ(t.engine.clock.deltaTime, 0.0f);
}

TEST_F(SceneFixture, LoadingASceneDestroysTheOldOne) {
  t.engine.RegisterScene("one", [&](Scene& s) { Add(s.Create("a"), "a"); });
  t.engine.RegisterScene("two", [&](Scene& s) { Add(s.Create("b"), "b"); });
  t.engine.LoadScene("one");
  t.engine.Step();
  t.engine.LoadScene("two");
  EXPECT_EQ(t.scene().name(), "two");
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:create", "a:enable", "a:first", "a:frame", "a:disable",
                                                     "a:destroy", "b:create", "b:enable"}));
}

// Copies and destroys asked for by OnDisable/OnDestroy while objects are removed at the end of
// a frame or while the scene unloads must not touch the lists being walked (run under
// valgrind or ASan to see the difference).
TEST_F(SceneFixture, TeardownCallbacksMayCopyAndDestroy) {
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "scene unload" : "end-of-frame removal");
    std::string saw;
    t.engine.RegisterScene("one", [&](Scene& s) {
      auto* tmpl = s.Create("tmpl");
      Add(tmpl, "tmpl");
      auto* victim = s.Create("victim");
      Add(victim, "victim");
      auto* a = s.Create("a");
      auto* m = a->AddComponent<Meddler>();
      m->tmpl = tmpl;
      m->victim = victim;
      m->sawScene = &saw;
    });
    t.engine.RegisterScene("two", [](Scene& s) { s.Create("b"); });
    t.engine.LoadScene("one");
    t.engine.Step();
    journal.lines.clear();
    if (unload) {
      t.engine.LoadScene("two");
      // The old scene is still the current one while it is torn down.
      EXPECT_EQ(saw, "one/found");
      EXPECT_EQ(t.scene().name(), "two");
      EXPECT_EQ(t.scene().objects().size(), 1u) << "copies made during unload go with the old scene";
      EXPECT_EQ(t.scene().PendingCopies(), 0u);
    } else {
      t.scene().Destroy(t.scene().Find("a"));
      t.engine.Step();
      EXPECT_EQ(t.scene().Find("a", true), nullptr);
      EXPECT_EQ(t.scene().Find("victim", true), nullptr) << "a destroy asked for during removal is carried out";
      EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "victim:destroy"), 1);
      EXPECT_EQ(t.scene().FindAllByName("tmpl(Clone)").size(), 80u) << "copies made during removal join the scene";
      t.engine.Step();
      EXPECT_EQ(t.scene().FindAllByName("tmpl(Clone)").size(), 80u);
    }
  }
}

// A component that looks at the current scene while a scene change tears it down.
TEST_F(SceneFixture, TheOldSceneIsCurrentWhileItIsTornDown) {
  std::string saw;
  t.engine.RegisterScene("one", [&](Scene& s) { s.Create("a")->AddComponent<Meddler>()->sawScene = &saw; });
  t.engine.RegisterScene("two", [](Scene& s) { s.Create("b"); });
  t.engine.LoadScene("one");
  t.engine.Step();
  t.engine.LoadScene("two");  // between frames: at once
  EXPECT_EQ(saw, "one/found");
  t.engine.LoadScene("one");
  t.engine.Step();
  // Asked for during a frame: at the end of it.
  t.scene().Create("loader")->AddComponent<Loader>();
  saw.clear();
  t.engine.Step();
  EXPECT_EQ(saw, "one/found");
  EXPECT_EQ(t.scene().name(), "two");
}

// A crowd member that steps by OnFrame, and the same stepping as one run of its type.
class Swimmer : public Component {
  ENGINE_COMPONENT(Swimmer)
 public:
  Journal* journal = nullptr;
  int index = 0;
  // What the member does in its step of a given frame (to other members of the crowd).
  std::function<void(int frame)> act;
  void Step() {
    const int frame = static_cast<int>(Time().frameCount);
    journal->lines.push_back(std::to_string(frame) + ":" + std::to_string(index));
    if (act) act(frame);
  }
  void OnFrame() override { Step(); }
};
const Description Swimmer::description{kTypeName, {}};
class RunSwimmer : public Swimmer {
  ENGINE_COMPONENT(RunSwimmer)
 public:
  RunStepper Stepper() const override {
    return [](const FrameRun& run) { return Scene::StepRun<RunSwimmer>(run, [](RunSwimmer& r, SceneObject&) { r.Step(); }); };
  }
};
const Description RunSwimmer::description{kTypeName, {}};

// Runs a scenario on a crowd of six made of one type and returns what stepped in which frame.
// `between` runs before each frame from outside the frame step (input, scripts).
using CrowdScenario = std::function<void(std::vector<SceneObject*>& objs, std::vector<Swimmer*>& members,
                                         std::function<void(int)>& between)>;
template <class T>
std::vector<std::string> RunCrowd(const CrowdScenario& scenario) {
  Journal journal;
  TestEngine t;
  Scene& s = t.scene();
  SceneObject* school = s.Create("school");
  std::vector<SceneObject*> objs;
  std::vector<Swimmer*> members;
  for (int i = 0; i < 6; ++i) {
    objs.push_back(s.Create("m", i < 4 ? school : nullptr));
    auto* m = objs.back()->AddComponent<T>();
    m->journal = &journal;
    m->index = i;
    members.push_back(m);
  }
  std::function<void(int)> between;
  scenario(objs, members, between);
  for (int f = 1; f <= 6; ++f) {
    if (between) between(f);
    t.engine.Step();
  }
  return journal.lines;
}

// Switches another component on in its frame step.
class Enabler : public Component {
  ENGINE_COMPONENT(Enabler)
 public:
  Component* target = nullptr;
  int frames = 0;
  void OnFrame() override {
    if (++frames == 2) target->SetEnabled(true);
  }
};
const Description Enabler::description{kTypeName, {}};

// A component switched on mid-frame that never had its first frame gets it, and its steps,
// from the next frame on (the frame loop must not go on skipping it as one that cannot step).
TEST_F(SceneFixture, AComponentSwitchedOnBeforeItsFirstFrameStartsNextFrame) {
  Scene& s = t.scene();
  auto* enabler = s.Create("enabler")->AddComponent<Enabler>();
  Recorder* r = Add(s.Create("late"), "late");
  r->SetEnabled(false);
  enabler->target = r;
  journal.lines.clear();
  t.engine.Steps(2);  // switched on in frame 2, after its object's first-frame pass
  EXPECT_EQ(journal.lines, std::vector<std::string>{"late:enable"});
  t.engine.Steps(2);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"late:enable", "late:first", "late:frame", "late:frame"}));
}

// Frames 1 to 6, members 0 to 5 in order, without the given "frame:member" steps.
std::vector<std::string> AllStepsBut(const std::vector<std::string>& missing) {
  std::vector<std::string> out;
  for (int f = 1; f <= 6; ++f)
    for (int i = 0; i < 6; ++i) {
      std::string l = std::to_string(f) + ":" + std::to_string(i);
      if (std::find(missing.begin(), missing.end(), l) == missing.end()) out.push_back(l);
    }
  return out;
}

// A crowd steps exactly its live members, stepped by OnFrame or as one run of its type, also
// when a member switches another off or on before or after that one's turn in the same frame
// (the frame loop skips its checks only while nothing has changed).
TEST(CrowdRunTest, ACrowdStepsExactlyItsLiveMembersInEveryFrame) {
  struct Case {
    const char* name;
    CrowdScenario scenario;
    std::vector<std::string> missing;
  };
  const std::vector<Case> cases = {
      {"nothing changes", [](auto&, auto&, auto&) {}, {}},
      {"a later member disabled mid-frame",
       [](auto&, auto& m, auto&) { m[1]->act = [&m](int f) { if (f == 2) m[4]->SetEnabled(false); }; },
       {"2:4", "3:4", "4:4", "5:4", "6:4"}},
      {"a later member disabled, then enabled again before its turn",
       [](auto&, auto& m, auto&) {
         m[1]->act = [&m](int f) {
           if (f == 2) m[4]->SetEnabled(false);
           if (f == 4) m[4]->SetEnabled(true);
         };
       },
       {"2:4", "3:4"}},
      {"an earlier member deactivated, a later one deactivated and reactivated",
       [](auto& o, auto& m, auto&) {
         m[3]->act = [&o](int f) {
           if (f == 2) o[0]->SetActive(false);
           if (f == 3) o[5]->SetActive(false);
           if (f == 5) o[5]->SetActive(true);
         };
       },
       {"3:0", "4:0", "5:0", "6:0", "3:5", "4:5"}},
      {"the school's parent switched off and on between frames",
       [](auto& o, auto&, auto& between) {
         between = [&o](int f) {
           if (f == 3) o[0]->parent()->SetActive(false);
           if (f == 5) o[0]->parent()->SetActive(true);
         };
       },
       {"3:0", "3:1", "3:2", "3:3", "4:0", "4:1", "4:2", "4:3"}},
      {"a member moved out of the school, then the school switched off",
       [](auto& o, auto& m, auto&) {
         m[5]->act = [&o](int f) {
           if (f == 2) o[2]->SetParent(nullptr);
           if (f == 2) o[0]->parent()->SetActive(false);
         };
       },
       {"3:0", "3:1", "3:3", "4:0", "4:1", "4:3", "5:0", "5:1", "5:3", "6:0", "6:1", "6:3"}},
      {"a member disables the next but one, in the first members of the crowd",
       [](auto&, auto& m, auto&) { m[0]->act = [&m](int f) { if (f == 2) m[2]->SetEnabled(false); }; },
       {"2:2", "3:2", "4:2", "5:2", "6:2"}},
      {"a member disables itself",
       [](auto&, auto& m, auto&) { m[2]->act = [&m](int f) { if (f == 3) m[2]->SetEnabled(false); }; },
       {"4:2", "5:2", "6:2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> expected = AllStepsBut(c.missing);
    EXPECT_EQ(RunCrowd<Swimmer>(c.scenario), expected);
    EXPECT_EQ(RunCrowd<RunSwimmer>(c.scenario), expected);
  }
}

TEST(RandomTest, RangesIncludeAndExcludeTheirEnds) {
  Random r(7);
  bool sawLow = false;
  for (int i = 0; i < 20000; ++i) {
    int v = r.Range(-30, 30);
    ASSERT_GE(v, -30);
    ASSERT_LT(v, 30);
    sawLow |= v == -30;
    float f = r.Range(0.5f, 2.0f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_TRUE(sawLow);
  EXPECT_EQ(r.Range(5, 5), 5);
  Random a(99), b(99);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
}

}  // namespace
