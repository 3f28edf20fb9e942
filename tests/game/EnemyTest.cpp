#include <gtest/gtest.h>

#include <climits>

#include "game/actors/enemy.h"
#include "game/stage/textFunc.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/render/SpriteDisplay.h"
#include "tests/support/GameFixture.h"

using game::enemy;
using game::textFunc;

namespace {

// A field of width 10 and a template with copies, driven by hand.
struct EnemyField : GameFixture {
  engine::SceneObject* tmpl = nullptr;
  EnemyField() {
    textFunc::enemyBoxWidth = 10;
    textFunc::enemyBoxHeight = 7;
    tmpl = t.scene().Create("enemy");
    tmpl->tag = "enemy";
    tmpl->AddComponent<engine::SpriteDisplay>();
    tmpl->AddComponent<enemy>();
  }
  enemy* Place(engine::SceneObject* o, float x, float speed, float size = 0) {
    auto* e = o->GetComponent<enemy>();
    o->SetPosition({x, 0, 0});
    e->personalSpeed = speed;
    e->mySize = size;
    return e;
  }
  void Settle() { t.engine.Step(); }  // first frame randomises; tests place afterwards
};

TEST_F(EnemyField, LeftEdgeWrapCountsTheRoundedMultiplier) {
  struct Case {
    float multiplier;
    bool fever;
    int scoreDrop, feverGain;
  } cases[] = {{1, false, 1, 1}, {3.5f, false, 4, 1}, {2.5f, false, 2, 1}, {1.5f, true, 2, 0}};
  Settle();
  for (auto& c : cases) {
    game::swimStore::multipleier = c.multiplier;
    textFunc::onFever = c.fever;
    textFunc::currentScore = 1000;
    textFunc::myPoint = 0;
    textFunc::feverPoint = 0;
    textFunc::mySpeed = 60;  // one frame moves it 1 unit left (60 * 1/60)
    textFunc::myAutoSpeed = 0;
    Place(tmpl, -9.5f, 0);
    t.engine.Step();
    EXPECT_EQ(textFunc::currentScore, 1000 - c.scoreDrop) << c.multiplier;
    EXPECT_EQ(textFunc::myPoint, 1);
    EXPECT_EQ(textFunc::feverPoint, c.feverGain);
    EXPECT_FLOAT_EQ(tmpl->position().x, 9);  // re-entered at W - 1
  }
}

TEST_F(EnemyField, RightEdgeWrapAlwaysCountsOne) {
  Settle();
  game::swimStore::multipleier = 100;
  textFunc::currentScore = 1000;
  textFunc::mySpeed = 0;
  Place(tmpl, 9.9f, 60);
  t.engine.Step();
  EXPECT_EQ(textFunc::currentScore, 1001);
  EXPECT_FLOAT_EQ(tmpl->position().x, -9);
}

TEST_F(EnemyField, EdgesAreStrictAndEqualSpeedStandsStill) {
  Settle();
  textFunc::currentScore = 1000;
  textFunc::mySpeed = 1.25f;
  textFunc::myAutoSpeed = 0.25f;
  Place(tmpl, -10, 1.5f);  // exactly at -W, moving at the cell's total speed
  t.engine.Steps(100);
  EXPECT_FLOAT_EQ(tmpl->position().x, -10);
  EXPECT_EQ(textFunc::currentScore, 1000);
}

TEST_F(EnemyField, SurplusCopiesLeaveAtTheLeftEdgeButTheTemplateStays) {
  auto* copy = t.scene().Copy(*tmpl);
  Settle();
  Settle();
  textFunc::currentEnemyCount = 1;
  textFunc::targetEnemyCount = 0;
  textFunc::currentScore = 1000;
  textFunc::myPoint = 0;
  game::swimStore::multipleier = 1;
  textFunc::mySpeed = 60;
  Place(tmpl, -9.5f, 0);
  Place(copy, -9.5f, 0);
  t.engine.Step();
  EXPECT_EQ(textFunc::currentEnemyCount, 0);
  EXPECT_EQ(t.scene().Find("enemy(Clone)"), nullptr);
  ASSERT_EQ(t.scene().Find("enemy"), tmpl);
  // Both still counted as overtaken in that frame.
  EXPECT_EQ(textFunc::currentScore, 998);
  EXPECT_EQ(textFunc::myPoint, 2);
}

TEST_F(EnemyField, CreationPlacesInsideTheBoxOrAtTheRightEdgeDuringFever) {
  for (bool fever : {false, true}) {
    textFunc::onFever = fever;
    std::vector<engine::SceneObject*> made;
    for (int i = 0; i < 50; ++i) made.push_back(t.scene().Copy(*tmpl));
    textFunc::mySpeed = 0;
    t.engine.Steps(2);  // copies join the scene at the end of a frame and start in the next
    for (auto* o : made) {
      auto* e = o->GetComponent<enemy>();
      float m = e->mySize;
      ASSERT_GE(m, -0.1f);
      ASSERT_LE(m, 0.99f);
      EXPECT_FLOAT_EQ(o->localScale.x, (1 - m) / 2);
      EXPECT_FLOAT_EQ(o->localScale.z, 1 - m);
      int order = o->GetComponent<engine::SpriteDisplay>()->sortingOrder;
      EXPECT_GE(order, -1251 - 30);
      EXPECT_LE(order, 9 + 29);
      if (fever) {
        // It entered at W - 1 and has moved one frame since.
        EXPECT_NEAR(o->position().x, 9, 2.0f / 60 + 1e-4);
      } else {
        EXPECT_LE(std::fabs(o->position().x), 10 + 2.0f / 60);
        EXPECT_LE(std::fabs(o->position().y), 7);
      }
    }
    for (auto* o : made) t.scene().Destroy(o);
    t.engine.Step();
  }
}

// The race counters are 32-bit: at their edges they wrap, as defined arithmetic (a damaged
// save or a script can put them there; the sanitizer build catches undefined overflow). The
// points stop at the top: a player at the most points does not wake up poor.
TEST_F(EnemyField, CountersAtTheir32BitEdgesWrap) {
  struct Case {
    const char* name;
    int score, points, feverPoints;
    float multiplier;
    bool leftEdge;
    int scoreAfter, pointsAfter, feverAfter;
  } cases[] = {
      {"points at the top", 1000, INT_MAX, INT_MAX, 1, true, 999, INT_MAX, INT_MIN},
      {"score at the bottom", INT_MIN, 0, 0, 2, true, INT_MAX - 1, 1, 1},
      {"huge multiplier", 0, 0, 0, -3e9f, true, INT_MIN, 1, 1},
      {"score at the top", INT_MAX, 5, 0, 1, false, INT_MIN, 5, 0},
  };
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::swimStore::multipleier = c.multiplier;
    textFunc::onFever = false;
    textFunc::currentScore = c.score;
    textFunc::myPoint = c.points;
    textFunc::feverPoint = c.feverPoints;
    textFunc::myAutoSpeed = 0;
    textFunc::mySpeed = c.leftEdge ? 60 : 0;
    Place(tmpl, c.leftEdge ? -9.5f : 9.9f, c.leftEdge ? 0 : 60);
    t.engine.Step();
    EXPECT_EQ(textFunc::currentScore, c.scoreAfter);
    EXPECT_EQ(textFunc::myPoint, c.pointsAfter);
    EXPECT_EQ(textFunc::feverPoint, c.feverAfter);
  }
}

}  // namespace
