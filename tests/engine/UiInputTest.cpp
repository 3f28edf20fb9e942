#include <gtest/gtest.h>

#include "platform/engine/Description.h"
#include "platform/ui/ScenePass.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Counts handler calls and taps by name.
class Tally : public Component {
  ENGINE_COMPONENT(Tally)
 public:
  static inline std::vector<int> clicks;
  static inline int taps = 0;
  void Clicked(int which) { clicks.push_back(which); }
  void OnTap() override { ++taps; }
};
const Description Tally::description{kTypeName, {
    Bind("Clicked", &Tally::Clicked),
}};

// A canvas with the full-screen field button (1), a smaller button on top (2) and a world
// collider under the middle of the screen.
struct UiInput : ::testing::Test {
  TestEngine t;
  SceneObject* canvas = nullptr;
  SceneObject* target = nullptr;
  UiInput() {
    Tally::clicks.clear();
    Tally::taps = 0;
    Scene& s = t.scene();
    s.Create("cam")->AddComponent<Camera>()->orthographicSize = 6;
    target = s.Create("target");
    target->AddComponent<Tally>();
    canvas = s.Create("Canvas");
    canvas->rect = {0, 0, kCanvasWidth, kCanvasHeight};
    canvas->AddComponent<Canvas>();
    auto* field = Button(s, "field", canvas, {0, 0, kCanvasWidth, kCanvasHeight}, 1);
    s.primaryButton = field;
    Button(s, "small", canvas, {100, 100, 200, 200}, 2);
    auto* virus = s.Create("virus");
    virus->AddComponent<Tally>();
    virus->AddComponent<Collider>()->radius = 1;
  }
  SceneObject* Button(Scene& s, const char* name, SceneObject* parent, Rect r, int arg) {
    auto* o = s.Create(name, parent);
    o->rect = r;
    o->AddComponent<Image>();
    o->AddComponent<engine::Button>()->onClick.push_back({target, "Tally", "Clicked", arg});
    return o;
  }
  void Press(float x, float y, InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    t.engine.Queue(e);
  }
  void Click(float x, float y, float upX = -1, float upY = -1) {
    Press(x, y, InputEvent::Type::PointerDown);
    Press(upX < 0 ? x : upX, upY < 0 ? y : upY, InputEvent::Type::PointerUp);
    t.engine.Step();
  }
};

TEST_F(UiInput, TheTopmostButtonTakesTheClick) {
  Click(150, 150);
  Click(800, 1500);
  EXPECT_EQ(Tally::clicks, (std::vector<int>{2, 1}));
}

TEST_F(UiInput, AClickNeedsTheReleaseInsideAndAnInteractableButton) {
  Click(150, 150, 600, 600);  // released outside "small"
  EXPECT_TRUE(Tally::clicks.empty());
  t.scene().Find("small")->GetComponent<engine::Button>()->interactable = false;
  Click(150, 150);  // a disabled button still covers the field behind it
  EXPECT_TRUE(Tally::clicks.empty());
}

TEST_F(UiInput, CollidersTakeFieldTapsFromTheFieldButNotTapsOnOtherButtons) {
  Click(kCanvasWidth / 2, kCanvasHeight / 2);  // the world origin, inside the collider
  EXPECT_EQ(Tally::taps, 1);
  EXPECT_TRUE(Tally::clicks.empty());  // the actor's tap, not the field's
  Click(800, 1500);                    // the field away from the collider
  EXPECT_EQ(Tally::clicks, (std::vector<int>{1}));
  t.scene().Find("virus")->localPosition = {-6.6f, 14.4f, 0};  // under "small" (y up)
  Click(150, 150);
  EXPECT_EQ(Tally::taps, 1);
}

TEST_F(UiInput, ABlockingPanelStopsEverythingBehindIt) {
  auto* panel = t.scene().Create("panel", canvas);
  panel->rect = {0, 0, kCanvasWidth, kCanvasHeight};
  panel->AddComponent<Image>()->blocksRaycasts = true;
  Click(800, 1500);
  Click(kCanvasWidth / 2, kCanvasHeight / 2);
  EXPECT_TRUE(Tally::clicks.empty());
  EXPECT_EQ(Tally::taps, 0);
  panel->SetActive(false);
  Click(800, 1500);
  EXPECT_EQ(Tally::clicks, (std::vector<int>{1}));
}

TEST_F(UiInput, ADisabledNestedCanvasHidesAndDisablesItsSubtree) {
  auto* sub = t.scene().Create("sub", canvas);
  sub->rect = {0, 0, kCanvasWidth, kCanvasHeight};
  auto* cv = sub->AddComponent<Canvas>();
  Button(t.scene(), "inner", sub, {500, 500, 200, 200}, 3);
  Click(600, 600);
  EXPECT_EQ(Tally::clicks, (std::vector<int>{3}));
  cv->SetEnabled(false);
  Click(600, 600);
  EXPECT_EQ(Tally::clicks, (std::vector<int>{3, 1}));  // the field behind takes it now
  DrawList list;
  engine::BuildDrawList(t.engine, list);
  for (auto& item : list.items) EXPECT_FALSE(item.x == 500 && item.y == 500) << "inner drawn while hidden";
}

TEST_F(UiInput, DraggingAScrollViewScrollsAndIsNotAClick) {
  auto* view = t.scene().Create("view", canvas);
  view->rect = {0, 400, 1080, 600};
  auto* sv = view->AddComponent<ScrollView>();
  auto* content = t.scene().Create("content", view);
  content->rect = {0, 0, 1080, 2000};
  sv->content = content;
  Button(t.scene(), "row", content, {0, 0, 1080, 200}, 4);
  Press(500, 500, InputEvent::Type::PointerDown);
  Press(500, 300, InputEvent::Type::PointerMove);
  Press(500, 300, InputEvent::Type::PointerUp);
  t.engine.Step();
  EXPECT_TRUE(Tally::clicks.empty());
  EXPECT_FLOAT_EQ(sv->offset, 200 - 0);  // dragged up by 200 after the threshold
  // The row moved up with the content: its old place is now the next part of the list.
  Click(500, 450);
  EXPECT_TRUE(Tally::clicks.empty());
  sv->ScrollBy(-10000);
  EXPECT_FLOAT_EQ(sv->offset, 0);
  Click(500, 450);  // back in view
  EXPECT_EQ(Tally::clicks, (std::vector<int>{4}));
  sv->ScrollBy(10000);
  EXPECT_FLOAT_EQ(sv->offset, 1400);  // 2000 of content in a 600 view
  Click(500, 450);
  EXPECT_EQ(Tally::clicks, (std::vector<int>{4}));
}

TEST_F(UiInput, AButtonOrScrollViewRemovedWhileHeldIsLetGo) {
  auto* view = t.scene().Create("view", canvas);
  view->rect = {0, 400, 1080, 600};
  auto* sv = view->AddComponent<ScrollView>();
  auto* content = t.scene().Create("content", view);
  content->rect = {0, 0, 1080, 2000};
  sv->content = content;
  Button(t.scene(), "row", content, {0, 0, 1080, 200}, 4);
  Press(500, 500, InputEvent::Type::PointerDown);
  t.engine.Step();
  t.scene().Destroy(view);  // e.g. its panel closed by the back key in between
  t.engine.Step();
  Press(500, 300, InputEvent::Type::PointerMove);
  Press(500, 500, InputEvent::Type::PointerUp);
  t.engine.Step();  // nothing is read through the removed objects (ASan/valgrind clean)
  EXPECT_TRUE(Tally::clicks.empty());
  Click(800, 1500);
  EXPECT_EQ(Tally::clicks, (std::vector<int>{1}));
}

}  // namespace
