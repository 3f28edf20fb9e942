#include <gtest/gtest.h>

#include <cmath>

#include "game/stage/textFunc.h"
#include "platform/engine/Engine.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using game::textFunc;

namespace {

struct RaceFormulas : GameFixture {
  // A controller outside any scene is enough for the pure operations.
  textFunc tf;
  engine::TextLabel speed;
  RaceFormulas() { tf.speed_text = &speed; }
};

TEST_F(RaceFormulas, StartPositionIsAMultipleOf32InRange) {
  for (uint64_t seed : {1u, 2u, 3u, 99u, 12345u, 777777u}) {
    t.engine.random.Seed(seed);
    for (int i = 0; i < 200; ++i) {
      int p = textFunc::NewStartPosition();
      ASSERT_GE(p, 390000000);
      ASSERT_LE(p, 400000000);
      ASSERT_EQ(p % 32, 0) << p;
    }
  }
}

TEST_F(RaceFormulas, TapShowsTheOldSpeedThenClosesAFifthOfTheGap) {
  struct Case {
    float speed, max;
    bool fever;
    const char* label;
    float after;
    int feverPoints;
  } cases[] = {
      {0, 4, false, "0\xCE\xBCm/sec", 0.8f, 1},
      {12.3449f, 20, false, "12.34\xCE\xBCm/sec", 12.3449f + (20 - 12.3449f) / 5, 1},
      {1.005f, 2, false, "1\xCE\xBCm/sec", 1.005f + (2 - 1.005f) / 5, 1},   // 100.5 rounds to 100
      {0.125f, 0, true, "0.12\xCE\xBCm/sec", 0.125f - 0.125f / 5, 0},      // 12.5 rounds to 12
      {7.5f, 7.5f, false, "7.5\xCE\xBCm/sec", 7.5f, 1},
  };
  for (auto& c : cases) {
    textFunc::mySpeed = c.speed;
    textFunc::myMaxSpeed = c.max;
    textFunc::onFever = c.fever;
    textFunc::feverPoint = 0;
    tf.totalClick = 0;
    tf.ButtonClicked();
    EXPECT_EQ(speed.text, c.label) << c.speed;
    EXPECT_FLOAT_EQ(textFunc::mySpeed, c.after);
    EXPECT_EQ(textFunc::feverPoint, c.feverPoints);
    EXPECT_EQ(tf.totalClick, 1) << "every tap counts, in a fever too";
  }
}

TEST_F(RaceFormulas, CameraTargetsFollowTheSwimLevelUnclamped) {
  struct Case {
    float L;
    float width, height, cam, chaX, chaScale, virusSpeed;
    int count, addCount, per;
  } cases[] = {
      {0, 9, 7, 6, -1.44f, 0.7f, 1, 300, 1, 60},
      {0.5f, 9.25f, 7.5416665f, 6.5833335f, -1.63f, 0.79583335f, 1.375f, 338, 1, 59},  // 337.5 -> 338, 1.375 -> 1, 58.75 -> 59
      {1, 9.5f, 8.083333f, 7.1666665f, -1.82f, 0.8916667f, 1.75f, 375, 2, 58},
      {12, 15, 20, 20, -6.0f, 3.0f, 10, 1200, 10, 30},
      {-1, 8.5f, 5.9166667f, 4.8333335f, -1.06f, 0.50833333f, 0.25f, 225, 0, 62},  // below the minimum
  };
  for (auto& c : cases) {
    textFunc::currentSwimLevel = c.L;
    tf.updateCamera();
    EXPECT_FLOAT_EQ(textFunc::enemyBoxWidth, c.width) << c.L;
    EXPECT_FLOAT_EQ(textFunc::enemyBoxHeight, c.height) << c.L;
    EXPECT_FLOAT_EQ(textFunc::targetCamSize, c.cam) << c.L;
    EXPECT_NEAR(textFunc::targetChaPosX, c.chaX, 1e-5) << c.L;
    EXPECT_FLOAT_EQ(textFunc::targetChaScale, c.chaScale) << c.L;
    EXPECT_FLOAT_EQ(textFunc::virusSpeed, c.virusSpeed) << c.L;
    EXPECT_EQ(textFunc::targetEnemyCount, c.count) << c.L;
    EXPECT_EQ(tf.virusAddCount, c.addCount) << c.L;
    EXPECT_EQ(tf.virusPer, c.per) << c.L;
  }
}

TEST_F(RaceFormulas, ScoreTextInUnitsOfTenThousandForKoJaZh) {
  struct Case {
    int score;
    const char* text;
  } cases[] = {
      {395120000, "3E89512E4"}, {300001234, "3E81234"}, {100000000, "1E8"},
      {10000, "1E4"},           {0, ""},                {20000, "2E4"},
      {9999, "9999"},           {123456789, "1E82345E46789"},
  };
  for (const char* lang : {"ja", "zh", "zh_ch"}) {
    engine::Prefs().SetString("language", lang);
    for (auto& c : cases) {
      textFunc::currentScore = c.score;
      tf.updateScoreText();
      EXPECT_EQ(tf.scoreText, c.text) << lang << " " << c.score;
    }
  }
  // Korean takes its own unit names from its table.
  engine::Prefs().SetString("language", "ko");
  engine::Locale().SetSelectedLocale(engine::LocaleId::FromCode("ko"));
  textFunc::currentScore = 395120000;
  tf.updateScoreText();
  EXPECT_EQ(tf.scoreText, "3\xEC\x96\xB5" "9512\xEB\xA7\x8C");
}

TEST_F(RaceFormulas, ScoreTextGroupsDigitsInOtherLanguages) {
  struct Case {
    int score;
    const char* text;
  } cases[] = {{395120000, "395,120,000"}, {300001234, "300,001,234"}, {0, "0"}, {999, "999"}, {-1234, "-1,234"}};
  for (const char* lang : {"en", "zh-TW", "ar", "de", ""}) {
    engine::Prefs().SetString("language", lang);
    for (auto& c : cases) {
      textFunc::currentScore = c.score;
      tf.updateScoreText();
      EXPECT_EQ(tf.scoreText, c.text) << "'" << lang << "' " << c.score;
    }
  }
}

}  // namespace
