#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// Changes the scene from its frame step.
class Loader : public Component {
  ENGINE_COMPONENT(Loader)
 public:
  void OnFrame() override { Engine::Current()->LoadScene("two"); }
};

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
class RunSwimmer : public Swimmer {
  ENGINE_COMPONENT(RunSwimmer)
 public:
  RunStepper Stepper() const override {
    return [](const FrameRun& run) { return Scene::StepRun<RunSwimmer>(run, [](RunSwimmer& r, SceneObject&) { r.Step(); }); };
  }
};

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

// Stepping a crowd as one run must step exactly what one OnFrame call each would, also when a
// member switches another off or on before or after its own turn in the same frame.
TEST(CrowdRunTest, ARunStepsExactlyWhatOnFrameCallsWould) {
  const std::vector<std::pair<const char*, CrowdScenario>> cases = {
      {"nothing changes", [](auto&, auto&, auto&) {}},
      {"a later member disabled mid-run",
       [](auto&, auto& m, auto&) { m[1]->act = [&m](int f) { if (f == 2) m[4]->SetEnabled(false); }; }},
      {"a later member re-enabled mid-run",
       [](auto&, auto& m, auto&) {
         m[1]->act = [&m](int f) {
           if (f == 2) m[4]->SetEnabled(false);
           if (f == 4) m[4]->SetEnabled(true);
         };
       }},
      {"an earlier member deactivated, a later one reactivated",
       [](auto& o, auto& m, auto&) {
         m[3]->act = [&o](int f) {
           if (f == 2) o[0]->SetActive(false);
           if (f == 3) o[5]->SetActive(false);
           if (f == 5) o[5]->SetActive(true);
         };
       }},
      {"the school's parent switched off and on between frames",
       [](auto& o, auto&, auto& between) {
         between = [&o](int f) {
           if (f == 3) o[0]->parent()->SetActive(false);
           if (f == 5) o[0]->parent()->SetActive(true);
         };
       }},
      {"a member moved out of the school and the school switched off",
       [](auto& o, auto& m, auto&) {
         m[5]->act = [&o](int f) {
           if (f == 2) o[2]->SetParent(nullptr);
           if (f == 2) o[0]->parent()->SetActive(false);
         };
       }},
      {"a member disables itself",
       [](auto&, auto& m, auto&) { m[2]->act = [&m](int f) { if (f == 3) m[2]->SetEnabled(false); }; }},
  };
  for (const auto& [name, scenario] : cases) {
    SCOPED_TRACE(name);
    std::vector<std::string> plain = RunCrowd<Swimmer>(scenario);
    EXPECT_EQ(RunCrowd<RunSwimmer>(scenario), plain);
    EXPECT_GE(plain.size(), 20u);  // the crowd did step
  }
}

// The scenarios above as written out: the run path agrees with the plain path, and the plain
// path is what a reader expects.
TEST(CrowdRunTest, AMemberSwitchedOffMidRunMissesItsTurnAndReturnsWhenOn) {
  auto lines = RunCrowd<RunSwimmer>([](auto&, auto& m, auto&) {
    m[1]->act = [&m](int f) {
      if (f == 2) m[4]->SetEnabled(false);
      if (f == 3) m[4]->SetEnabled(true);
    };
  });
  auto count = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l); };
  EXPECT_EQ(count("1:4"), 1);
  EXPECT_EQ(count("2:4"), 0);  // switched off by member 1 before its turn
  EXPECT_EQ(count("3:4"), 1);  // switched on again before its turn
  EXPECT_EQ(count("2:5"), 1);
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
