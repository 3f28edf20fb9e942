#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Description.h"
#include "platform/ui/ScenePass.h"
#include "platform/script/ScriptRunner.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Records clicks, collider taps and close requests; Close(id) also hides the object it is on,
// as a panel's own close handler does.
class Probe : public Component {
  ENGINE_COMPONENT(Probe)
 public:
  static inline std::vector<int> clicks, closes;
  static inline int taps = 0;
  void Clicked(int which) { clicks.push_back(which); }
  void Close(int id) {
    closes.push_back(id);
    object().SetActive(false);
  }
  void OnTap() override { ++taps; }
};
const Description Probe::description{kTypeName, {
    Bind("Clicked", &Probe::Clicked),
    Bind("Close", &Probe::Close),
}};

// A canvas with the full-screen race field (click 1), a menu button (click 2), a virus under
// the middle of the screen, and hidden panels built on demand.
struct Panels : ::testing::Test {
  static constexpr float kVirusY = (kCanvasHeight / 2 - 300) / (kCanvasHeight / 12);
  TestEngine t;
  SceneObject* canvas = nullptr;
  SceneObject* target = nullptr;
  Panels() {
    Probe::clicks.clear();
    Probe::closes.clear();
    Probe::taps = 0;
    Scene& s = t.scene();
    s.Create("cam")->AddComponent<Camera>()->orthographicSize = 6;
    target = s.Create("target");
    target->AddComponent<Probe>();
    canvas = s.Create("Canvas");
    canvas->rect = {0, 0, kCanvasWidth, kCanvasHeight};
    canvas->AddComponent<Canvas>();
    s.primaryButton = MakeButton("field", canvas, {0, 0, kCanvasWidth, kCanvasHeight}, 1);
    MakeButton("menu", canvas, {100, 1700, 200, 200}, 2);
    // Under the field at canvas (540, 300), above where the panels open.
    auto* virus = s.Create("virus");
    virus->localPosition = {0, kVirusY, 0};
    virus->AddComponent<Probe>();
    virus->AddComponent<Collider>()->radius = 1;
  }
  SceneObject* MakeButton(const char* name, SceneObject* parent, Rect r, int arg) {
    auto* o = t.scene().Create(name, parent);
    o->rect = r;
    o->AddComponent<Image>();
    o->AddComponent<Button>()->onClick.push_back({target, "Probe", "Clicked", arg});
    return o;
  }
  // A hidden panel in the middle of the screen whose close handler records `id` and hides it;
  // its button clicks `id` + 100.
  // Its button is at (290..490, 650..750) in the default place.
  SceneObject* MakePanel(const std::string& name, int id, SceneObject* parent = nullptr, bool modal = true,
                         Rect rect = {240, 600, 600, 700}) {
    auto* o = t.scene().Create(name, parent ? parent : canvas);
    o->rect = rect;
    o->AddComponent<Image>()->blocksRaycasts = true;
    o->AddComponent<Probe>();
    auto* p = o->AddComponent<Panel>();
    p->modal = modal;
    p->closeHandler.push_back({o, "Probe", "Close", id});
    MakeButton((name + "Button").c_str(), o, {50, 50, 200, 100}, id + 100);
    o->SetActive(false);
    return o;
  }
  std::vector<std::string> Stack() {
    std::vector<std::string> out;
    for (auto* p : PanelStack::Open(t.scene())) out.push_back(p->object().name());
    return out;
  }
  void Send(InputEvent::Type type, float x = 0, float y = 0, const std::string& key = "") {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = key;
    t.engine.Queue(e);
  }
  void Click(float x, float y) {
    Send(InputEvent::Type::PointerDown, x, y);
    Send(InputEvent::Type::PointerUp, x, y);
    t.engine.Step();
  }
  void Key(const std::string& key) {
    Send(InputEvent::Type::KeyDown, 0, 0, key);
    Send(InputEvent::Type::KeyUp, 0, 0, key);
    t.engine.Step();
  }
  // Runs a headless script; returns its error output.
  std::string Run(const std::string& script) {
    std::ostringstream out, err;
    ScriptRunner runner(t.engine, out, err);
    runner.RunText(script);
    return err.str();
  }
};

TEST_F(Panels, OpeningPushesAndHidingRemovesWhereverItIs) {
  auto* a = MakePanel("a", 1);
  auto* b = MakePanel("b", 2);
  auto* c = MakePanel("c", 3);
  a->SetActive(true);
  b->SetActive(true);
  c->SetActive(true);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a", "b", "c"}));
  b->SetActive(false);  // from code, from the middle
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a", "c"}));
  b->SetActive(true);  // opened again: on top
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a", "c", "b"}));
  b->GetComponent<Panel>()->SetEnabled(false);  // a switched-off component counts as closed
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a", "c"}));
  t.scene().Destroy(c);
  t.engine.Step();
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a"}));
  t.scene().Unload();
  EXPECT_TRUE(Stack().empty());
}

TEST_F(Panels, ANestedPanelClosesWithItsParentAndReopensWithIt) {
  auto* outer = MakePanel("outer", 1);
  // Inside the outer panel, below its button: its own button is at (310..510, 950..1050).
  auto* inner = MakePanel("inner", 2, outer, true, {20, 300, 560, 380});
  outer->SetActive(true);
  inner->SetActive(true);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"outer", "inner"}));
  // Only the top panel's button works: the inner panel's dim covers the outer panel too.
  Click(400, 1000);
  Click(350, 700);
  Click(100, 100);
  EXPECT_EQ(Probe::clicks, (std::vector<int>{102}));
  Key("Escape");
  EXPECT_EQ(Stack(), (std::vector<std::string>{"outer"}));
  Click(350, 700);
  Click(100, 100);
  EXPECT_EQ(Probe::clicks, (std::vector<int>{102, 101}));
  inner->SetActive(true);
  outer->SetActive(false);  // hiding the parent closes both
  EXPECT_TRUE(Stack().empty());
  outer->SetActive(true);  // both come back, in tree order
  EXPECT_EQ(Stack(), (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(Probe::closes, (std::vector<int>{2}));
}

TEST_F(Panels, TheBackKeyClosesOnlyTheTopPanelThroughItsHandler) {
  auto* a = MakePanel("a", 1);
  auto* b = MakePanel("b", 2);
  a->SetActive(true);
  b->SetActive(true);
  Key("Escape");
  EXPECT_EQ(Probe::closes, (std::vector<int>{2}));
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(t.engine.input.GetKeyDown("Escape"));  // game code still sees the key
  Key("Escape");
  EXPECT_EQ(Probe::closes, (std::vector<int>{2, 1}));
  EXPECT_TRUE(Stack().empty());
  // With nothing open the back key does nothing: no handler, no quit, no tap.
  Key("Escape");
  EXPECT_EQ(Probe::closes, (std::vector<int>{2, 1}));
  EXPECT_FALSE(t.engine.quitRequested());
  EXPECT_TRUE(Probe::clicks.empty());
}

TEST_F(Panels, WithoutAHandlerTheBackKeyHidesThePanelUnlessItMustBeAnswered) {
  auto* plain = MakePanel("plain", 1);
  plain->GetComponent<Panel>()->closeHandler.clear();
  auto* question = MakePanel("question", 2);
  question->GetComponent<Panel>()->backCloses = false;
  plain->SetActive(true);
  question->SetActive(true);
  Key("Escape");  // the question stays, and the panel beneath is not closed instead
  EXPECT_EQ(Stack(), (std::vector<std::string>{"plain", "question"}));
  EXPECT_TRUE(Probe::closes.empty());
  question->SetActive(false);
  Key("Escape");
  EXPECT_FALSE(plain->activeSelf());
  EXPECT_TRUE(Stack().empty());
}

TEST_F(Panels, ScriptsSeeTheOpenPanelsAndCloseTheTopWithKeyEscape) {
  MakePanel("a", 1)->SetActive(true);
  MakePanel("b", 2)->SetActive(true);
  std::ostringstream out, err;
  ScriptRunner runner(t.engine, out, err);
  ASSERT_EQ(runner.RunText("dump\nkey Escape\nframes 1\ndump\n"), 0) << err.str();
  std::istringstream lines(out.str());
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(nlohmann::json::parse(first)["panels"], nlohmann::json::parse(R"(["Canvas/a", "Canvas/b"])"));
  EXPECT_EQ(nlohmann::json::parse(second)["panels"], nlohmann::json::parse(R"(["Canvas/a"])"));
}

TEST_F(Panels, NothingBeneathAModalPanelTakesInput) {
  auto* a = MakePanel("a", 1);
  a->SetActive(true);
  Click(100, 100);    // the field, outside the panel
  Click(150, 1750);   // the menu button
  Click(540, 300);    // the virus, on the field
  Click(540, 1250);   // inside the panel, beside its button
  Key("Space");
  Key("Return");
  EXPECT_FALSE(t.engine.TapField());
  EXPECT_TRUE(Probe::clicks.empty());
  EXPECT_EQ(Probe::taps, 0);
  // Headless: `tap`, `tap-at` on the virus and `press` of a covered button do nothing either
  // (as for a button that is not interactable: no script error); the panel's own button works.
  EXPECT_EQ(Run("tap\ntap-at 0 " + std::to_string(kVirusY) + "\npress menu\npress aButton\n"), "");
  EXPECT_EQ(Probe::clicks, (std::vector<int>{101}));
  EXPECT_EQ(Probe::taps, 0);
  Click(300, 700);
  EXPECT_EQ(Probe::clicks, (std::vector<int>{101, 101}));
  // Closed, everything is back.
  Key("Escape");
  Click(100, 100);
  Key("Space");
  Click(540, 300);  // the virus takes the tap; the field behind it does not
  EXPECT_EQ(Probe::clicks, (std::vector<int>{101, 101, 1, 1}));
  EXPECT_EQ(Probe::taps, 1);
}

TEST_F(Panels, ANonModalPanelLeavesTheFieldOpen) {
  auto* note = MakePanel("note", 1, nullptr, false);
  note->SetActive(true);
  Click(100, 100);
  Key("Space");
  Click(300, 700);
  EXPECT_EQ(Probe::clicks, (std::vector<int>{1, 1, 101}));
  Key("Escape");  // it is still the top panel for the back key
  EXPECT_EQ(Probe::closes, (std::vector<int>{1}));
}

TEST_F(Panels, AModalPanelOverANonModalOneCoversIt) {
  auto* note = MakePanel("note", 1, nullptr, false, {0, 0, 400, 400});
  auto* dialog = MakePanel("dialog", 2);
  note->SetActive(true);
  dialog->SetActive(true);
  Click(60, 60);  // the note's button
  EXPECT_TRUE(Probe::clicks.empty());
  dialog->SetActive(false);
  Click(60, 60);
  EXPECT_EQ(Probe::clicks, (std::vector<int>{101}));
}

// A notice that slides in over an open dialog takes its own taps; the dialog keeps the back
// key, and nothing beneath the dialog gets a tap.
TEST_F(Panels, ANoticeOverAModalPanelTakesTapsAndLeavesTheBackKeyToThePanelBeneath) {
  auto* dialog = MakePanel("dialog", 2);
  auto* note = MakePanel("note", 1, nullptr, false, {0, 0, 400, 400});
  note->GetComponent<Panel>()->notice = true;
  note->GetComponent<Panel>()->staysOnTop = true;
  dialog->SetActive(true);
  note->SetActive(true);
  EXPECT_EQ(PanelStack::Top(t.scene()), dialog->GetComponent<Panel>());
  Click(60, 60);    // the note's button
  Click(100, 1700); // the menu, beneath the dialog
  EXPECT_EQ(Probe::clicks, (std::vector<int>{101}));
  Key("Escape");
  EXPECT_EQ(Probe::closes, (std::vector<int>{2}));
  EXPECT_EQ(Stack(), (std::vector<std::string>{"note"}));
  EXPECT_EQ(PanelStack::Top(t.scene()), nullptr);
  Key("Escape");  // only the notice: the back key has nothing to close
  EXPECT_EQ(Probe::closes, (std::vector<int>{2}));
  EXPECT_TRUE(note->activeSelf());
  // A dialog opened while the notice shows goes beneath it.
  dialog->SetActive(true);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"dialog", "note"}));
  Click(60, 60);
  EXPECT_EQ(Probe::clicks, (std::vector<int>{101, 101}));
}

TEST_F(Panels, AModalPanelDrawsItsDimJustBeneathItself) {
  auto* a = MakePanel("a", 1);
  a->GetComponent<Panel>()->dimColor = {0, 0, 0.1f, 0.5f};
  DrawList list;
  engine::BuildDrawList(t.engine, list);
  const size_t closed = list.items.size();
  a->SetActive(true);
  engine::BuildDrawList(t.engine, list);
  size_t dim = list.items.size();
  for (size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& d = list.items[i];
    if (d.kind == DrawItem::Kind::Rect && d.color.b == 0.1f && d.w == kCanvasWidth && d.h == kCanvasHeight) dim = i;
  }
  ASSERT_LT(dim, list.items.size()) << "no dim drawn";
  // After the field and the menu button, before the panel's own image and button.
  EXPECT_EQ(list.items.size(), closed + 3);
  EXPECT_EQ(dim, closed);
  a->GetComponent<Panel>()->dimColor.a = 0;  // the panel draws its own backdrop
  engine::BuildDrawList(t.engine, list);
  EXPECT_EQ(list.items.size(), closed + 2);
}

// Game time while panels that stop it and the game's own time scale come and go.
TEST_F(Panels, TimeStopsWhileAPanelHoldsItAndTheGameScaleIsLeftAlone) {
  auto* a = MakePanel("a", 1);
  auto* b = MakePanel("b", 2);
  a->GetComponent<Panel>()->stopsTime = true;
  b->GetComponent<Panel>()->stopsTime = true;
  FrameClock& clock = t.engine.clock;
  auto advances = [&] {
    double before = clock.time;
    t.engine.Step();
    return clock.time > before && clock.deltaTime > 0;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    bool runs;
    float scale;
  };
  const Case cases[] = {
      {"nothing open", [] {}, true, 1},
      {"a opens", [&] { a->SetActive(true); }, false, 1},
      {"b opens over it", [&] { b->SetActive(true); }, false, 1},
      {"a closes, b still holds", [&] { a->SetActive(false); }, false, 1},
      {"b closes", [&] { b->SetActive(false); }, true, 1},
      // A handler that pauses by the scale (pause, the dictionary) while a panel holds time:
      {"a opens", [&] { a->SetActive(true); }, false, 1},
      {"the game pauses", [&] { clock.timeScale = 0; }, false, 0},
      {"a closes: still paused", [&] { a->SetActive(false); }, false, 0},
      {"the game resumes", [&] { clock.timeScale = 1; }, true, 1},
      // ... and one that resumes while the panel is still open.
      {"the game pauses", [&] { clock.timeScale = 0; }, false, 0},
      {"a opens", [&] { a->SetActive(true); }, false, 0},
      {"the game resumes", [&] { clock.timeScale = 1; }, false, 1},
      {"a closes", [&] { a->SetActive(false); }, true, 1},
      {"a slow scale survives a panel", [&] {
         clock.timeScale = 0.5f;
         a->SetActive(true);
         a->SetActive(false);
       }, true, 0.5f},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(advances(), c.runs) << c.what;
    EXPECT_EQ(clock.timeScale, c.scale) << c.what;
  }
  EXPECT_EQ(clock.holds, 0);
}

TEST_F(Panels, ACopyOfAnOpenPanelOpensAsAPanelOfItsOwn) {
  auto* a = MakePanel("a", 1);
  a->GetComponent<Panel>()->stopsTime = true;
  a->SetActive(true);
  SceneObject* copy = t.scene().Copy(*a);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a", "a(Clone)"}));
  EXPECT_EQ(t.engine.clock.holds, 2);
  a->SetActive(false);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"a(Clone)"}));
  copy->SetActive(false);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(t.engine.clock.holds, 0);
}

}  // namespace
