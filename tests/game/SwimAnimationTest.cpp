#include <gtest/gtest.h>

#include <string>

#include "platform/render/AnimationAssets.h"
#include "platform/render/SpriteDisplay.h"
#include "tests/support/StageFixture.h"

namespace {

struct SwimAnimation : StageFixture {};

// Every swim style level plays its own frames on the cell, and the ad offer's picture follows
// "state" the same way.
TEST_F(SwimAnimation, EachLevelPlaysItsOwnStyleOnTheCellAndOnTheOfferPicture) {
  std::string why;
  auto cell = engine::LoadAnimatorController("hero_swim", &why);
  ASSERT_TRUE(cell) << why;
  auto offerPicture = engine::LoadAnimatorController("swim_offer", &why);
  ASSERT_TRUE(offerPicture) << why;
  ASSERT_TRUE(engine::LoadAnimatorController("virus", &why)) << why;
  heroAnim->controller = cell;
  auto* sd = hero->AddComponent<engine::SpriteDisplay>();
  offerAnim->controller = offerPicture;
  auto* pic = offerImg->AddComponent<engine::SpriteDisplay>();
  heroAnim->speed = 1;
  t.engine.Step();
  adsPanel->SetActive(true);  // as the offer opens it
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    mc->ChangeLevel(level);
    offerAnim->SetInteger("state", level);
    heroAnim->speed = 1;
    t.engine.Steps(2);
    const std::string want = level == 1 ? "hero_swim_" : "swim_style" + std::to_string(level - 1) + "_";
    EXPECT_EQ(heroAnim->currentState(), "style" + std::to_string(level));
    EXPECT_EQ(sd->sprite.rfind(want, 0), 0u) << sd->sprite;
    EXPECT_EQ(pic->sprite.rfind(want, 0), 0u) << pic->sprite;
  }
}

}  // namespace
