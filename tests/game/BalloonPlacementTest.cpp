#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/stage/textFunc.h"
#include "game/stores/store.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/render/WorldPass.h"
#include "tests/support/GameFixture.h"

using engine::Rect;
using game::textFunc;

namespace {

struct BalloonPlacement : GameFixture {
  // The canvas box a world sprite covers.
  Rect Box(const char* name) {
    auto* o = t.scene().Find(name, true);
    auto* sd = o->GetComponent<engine::SpriteDisplay>();
    const auto m = engine::Camera::Mapping(engine::MainCamera(t.scene()));
    const engine::Vec3 p = o->position(), s = o->lossyScale();
    const float w = std::fabs(sd->size.x * s.x * m.ppu), h = std::fabs(sd->size.y * s.y * m.ppu);
    const engine::Vec2 c = m.ToCanvas(p.x, p.y);
    return {c.x - w / 2, c.y - h / 2, w, h};
  }
  static bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
};

// At every swim level (the view widens and the cell grows) and wherever the fairy flutters,
// the speech balloon covers neither the cell nor the fairy.
TEST_F(BalloonPlacement, TheBalloonNeverHidesTheCellOrTheFairy) {
  LoadMain();
  t.engine.Step();
  game::store::storeStatue[4] = 3;  // the fairy is there
  const Rect balloon = t.scene().Find("balloon", true)->AbsoluteRect();
  for (int level = 0; level <= textFunc::maxSwimLevel; level += 3) {
    textFunc::targetSwimLevel = static_cast<float>(level);
    textFunc::mySpeed = 0;
    for (int f = 0; f < 240; ++f) {
      t.engine.Step();
      if (f < 120) continue;  // the view eases to the level first
      const Rect cell = Box("MainCharacter"), fairy = Box("fairy");
      ASSERT_FALSE(Overlap(balloon, cell)) << "level " << level << " frame " << f << ": cell at " << cell.x << ","
                                           << cell.y << " " << cell.w << "x" << cell.h;
      ASSERT_FALSE(Overlap(balloon, fairy)) << "level " << level << " frame " << f << ": fairy at " << fairy.x
                                            << "," << fairy.y << " " << fairy.w << "x" << fairy.h;
    }
  }
}

}  // namespace
