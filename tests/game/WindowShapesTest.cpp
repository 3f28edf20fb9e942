#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/ui/CanvasFit.h"
#include "platform/ui/ScenePass.h"
#include "tests/support/SceneSnapshot.h"
#include "tests/support/GameFixture.h"

using engine::Rect;

namespace {

struct WindowShapes : GameFixture {
  Rect Abs(const char* path) {
    auto* o = t.scene().Find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->AbsoluteRect() : Rect{};
  }
};

// The main scene laid over the areas the four window shapes show: the field and the dims
// cover the window, the plate and the gauge stay centred at the top, the bottom bar's buttons
// sit at the window's corners, panels stay centred; back on the canvas everything is where
// the scene file put it.
TEST_F(WindowShapes, TheInterfaceFollowsTheWindowsEdges) {
  LoadMain();
  t.engine.Step();
  const char* paths[] = {"tapButton", "HUD", "storeOpenButton",
                         "achievementsButton", "storePanel", "bg_fluid"};
  std::vector<Rect> before;
  for (const char* p : paths) before.push_back(Abs(p));
  struct Case {
    const char* name;
    Rect area;
  } cases[] = {
      {"540x960", {0, 0, 1080, 1920}},
      {"450x975", {0, -210, 1080, 2340}},
      {"768x1024", {-180, 0, 1440, 1920}},
      {"1280x720", {-1166.67f, 0, 3413.33f, 1920}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::FitCanvases(t.scene(), c.area);
    const Rect& a = c.area;
    for (const char* full : {"tapButton", "bg_fluid", "storeDim"}) {
      Rect r = Abs(full);
      EXPECT_NEAR(r.x, a.x, 0.01f) << full;
      EXPECT_NEAR(r.y, a.y, 0.01f) << full;
      EXPECT_NEAR(r.w, a.w, 0.01f) << full;
      EXPECT_NEAR(r.h, a.h, 0.01f) << full;
    }
    Rect hud = Abs("HUD");
    EXPECT_NEAR(hud.x + hud.w / 2, 540, 0.01f);
    EXPECT_NEAR(hud.y, a.y + 50, 0.01f);
    EXPECT_EQ(hud.w, 1000);  // same size: text does not grow or shrink
    Rect store = Abs("storeOpenButton");
    EXPECT_NEAR(store.x, a.x + 70, 0.01f);
    EXPECT_NEAR(store.y + store.h, a.y + a.h - 50, 0.01f);
    Rect star = Abs("achievementsButton");
    EXPECT_NEAR(star.x + star.w, a.x + a.w - 90, 0.01f);
    EXPECT_NEAR(star.y, store.y, 0.01f);
    // The pause and settings buttons keep to the bottom right corner, above the bar.
    Rect gear = Abs("settingsButton");
    EXPECT_NEAR(gear.x + gear.w, a.x + a.w - 170, 0.01f);
    EXPECT_NEAR(gear.y, a.y + a.h - 420, 0.01f);
    // The trivia notice waits above the top edge, out of sight, whatever the window's height.
    Rect notice = Abs("PANEL");
    EXPECT_LE(notice.y + notice.h, a.y);
    // Its slide-in (an animation of its rect) brings it just below the window's top edge,
    // centred, and takes it back out of sight.
    auto* anim = t.scene().Find("PANEL", true)->GetComponent<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    anim->speed = 1;
    t.engine.Steps(40);
    notice = Abs("PANEL");
    EXPECT_NEAR(notice.y, a.y + 60, 0.5f);
    EXPECT_NEAR(notice.x + notice.w / 2, 540, 0.5f);
    t.engine.Steps(260);  // the clip ends and stops itself
    notice = Abs("PANEL");
    EXPECT_LE(notice.y + notice.h, a.y + 0.5f);
    Rect panel = Abs("storePanel");
    EXPECT_NEAR(panel.x + panel.w / 2, 540, 0.01f);
    EXPECT_NEAR(panel.y + panel.h / 2, before[4].y + before[4].h / 2, 0.01f);
  }
  engine::FitCanvases(t.scene(), {0, 0, 1080, 1920});
  for (size_t i = 0; i < std::size(paths); ++i) {
    Rect r = Abs(paths[i]);
    EXPECT_NEAR(r.x, before[i].x, 0.01f) << paths[i];
    EXPECT_NEAR(r.y, before[i].y, 0.01f) << paths[i];
    EXPECT_NEAR(r.w, before[i].w, 0.01f) << paths[i];
    EXPECT_NEAR(r.h, before[i].h, 0.01f) << paths[i];
  }
}

// A frame lays the scene out for whatever its backend shows, headless too, before anything is
// drawn (a headless backend draws nothing unless asked); drawing then only reads: the scene
// after a drawn frame is the scene as laid out, and the draw list covers the laid-out area.
TEST_F(WindowShapes, AFrameLaysOutBeforeDrawingAndDrawingOnlyReads) {
  LoadMain();
  const Rect wide{-1166.67f, 0, 3413.33f, 1920};
  t.backend.outputArea = wide;
  t.engine.Frame(1.0 / 60);
  Rect field = Abs("tapButton");
  EXPECT_NEAR(field.x, wide.x, 0.01f);
  EXPECT_NEAR(field.w, wide.w, 0.01f);
  EXPECT_EQ(t.backend.framesRendered(), 0);

  t.backend.keepFrames = true;
  t.engine.Frame(2.0 / 60);
  ASSERT_EQ(t.backend.framesRendered(), 1);
  const engine::DrawList& drawn = t.backend.lastFrame();
  EXPECT_EQ(drawn.area, wide);
  const nlohmann::json laidOut = snapshot::Scene(t.scene());
  engine::DrawList list;
  list.area = wide;
  engine::BuildDrawList(t.engine, list);
  EXPECT_EQ(snapshot::Scene(t.scene()), laidOut);
  EXPECT_EQ(list.items.size(), drawn.items.size());
}

}  // namespace
