#include <gtest/gtest.h>

#include "game/stage/tapFeedback.h"
#include "game/stage/textFunc.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "tests/support/GameFixture.h"

using game::tapFeedback;
using game::textFunc;

namespace {

struct TapFeedback : GameFixture {
  tapFeedback* fb = nullptr;
  void Start() {
    LoadMain();
    t.engine.Step();
    fb = t.scene().FindComponent<tapFeedback>(true);
    ASSERT_NE(fb, nullptr);
  }
  engine::SceneObject* Obj(const char* name) { return t.scene().Find(name, true); }
};

// A tap on the field: the race takes it, a ripple grows and fades where it landed, the cell
// squashes and comes back to its size.
TEST_F(TapFeedback, ATapRipplesWhereItLandsAndSquashesTheCell) {
  Start();
  auto* cell = Obj("MainCharacter")->GetComponent<engine::SpriteDisplay>();
  const engine::Vec2 size = cell->size;
  const float speed = textFunc::mySpeed;
  t.engine.TapCanvas(700, 1300);
  EXPECT_GT(textFunc::mySpeed, speed);  // the race took the tap
  t.engine.Step();
  auto* ripple = Obj("tapRipple");
  ASSERT_TRUE(ripple->activeSelf());
  engine::Rect r = ripple->AbsoluteRect();
  EXPECT_NEAR(r.x + r.w / 2, 700, 0.5f);
  EXPECT_NEAR(r.y + r.h / 2, 1300, 0.5f);
  const float firstAlpha = ripple->GetComponent<engine::Image>()->color.a;
  EXPECT_GT(cell->size.x, size.x);
  EXPECT_LT(cell->size.y, size.y);
  t.engine.Steps(5);
  EXPECT_GT(ripple->AbsoluteRect().w, r.w);
  EXPECT_LT(ripple->GetComponent<engine::Image>()->color.a, firstAlpha);
  t.engine.Steps(tapFeedback::kRippleFrames);
  EXPECT_FALSE(ripple->activeSelf());
  EXPECT_EQ(cell->size, size);
}

// Space or Enter tap the field with no point: the ripple rises from the cell.
TEST_F(TapFeedback, AKeyTapRipplesAtTheCell) {
  Start();
  t.engine.TapField();
  t.engine.Step();
  engine::Rect r = Obj("tapRipple")->AbsoluteRect();
  auto* cam = engine::MainCamera(t.scene());
  ASSERT_NE(cam, nullptr);
  engine::Vec3 p = Obj("MainCharacter")->position();
  engine::Vec2 c = engine::Camera::Mapping(cam).ToCanvas(p.x, p.y);
  EXPECT_NEAR(r.x + r.w / 2, c.x, 40);  // the cell moved a little in that frame
  EXPECT_NEAR(r.y + r.h / 2, c.y, 40);
}

// The fever badge breathes while the gauge is nearly full and stands still otherwise.
TEST_F(TapFeedback, TheBadgePulsesWhenTheGaugeIsNearlyFull) {
  Start();
  auto* badge = Obj("feverBadge");
  const engine::Rect still = badge->rect;
  textFunc::mySpeed = 0;
  t.engine.Steps(70);  // past the cool time of the launch, which holds the gauge empty
  // The store sets the goal from the levels; fill against whatever it is.
  auto fill = [&](float f) { textFunc::feverPoint = static_cast<int>(f * textFunc::feverGoal); };
  fill(0.5f);
  t.engine.Steps(3);
  EXPECT_FALSE(fb->pulsing());
  EXPECT_EQ(badge->rect, still);
  bool grew = false;
  for (int i = 0; i < 30; ++i) {
    fill(0.9f);
    t.engine.Step();
    grew = grew || badge->rect.w > still.w + 1;
    // The pulse keeps the badge centred where it sits.
    EXPECT_NEAR(badge->rect.x + badge->rect.w / 2, still.x + still.w / 2, 0.01f);
  }
  EXPECT_TRUE(fb->pulsing());
  EXPECT_TRUE(grew);
  fill(0.1f);
  t.engine.Steps(2);  // the gauge may be read a frame late
  EXPECT_FALSE(fb->pulsing());
  EXPECT_EQ(badge->rect, still);
}

}  // namespace
