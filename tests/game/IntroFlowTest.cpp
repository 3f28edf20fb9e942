#include <gtest/gtest.h>

#include <string>

#include "game/intro/MyAnimation.h"
#include "game/intro/TranstitionScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

namespace {

// The intro scene as shipped, played through by pressing its buttons.
struct IntroFlow : GameFixture {
  bool Press(const char* name) {
    auto* o = t.scene().Find(name);
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return b && b->Click();
  }
  bool Active(const char* name) {
    auto* o = t.scene().Find(name, true);
    return o && o->ActiveInHierarchy();
  }
};

TEST_F(IntroFlow, FromAnEmptyStoreThroughThePanelTheOpeningAndTheNightIntoTheRace) {
  t.engine.LoadScene("intro");
  t.engine.Steps(3);
  ASSERT_TRUE(Active("LangPanel"));
  EXPECT_FALSE(Active("gamePanel"));
  ASSERT_TRUE(Press("lang_ar"));
  t.engine.Step();
  ASSERT_TRUE(Press("confirmButton"));
  t.engine.Steps(300);
  EXPECT_FALSE(Active("startButton")) << "the opening is still playing";
  EXPECT_FALSE(Active("skipbtn")) << "no race is saved";
  t.engine.Steps(330);
  ASSERT_TRUE(Active("startButton")) << "the opening waits at the start button";
  ASSERT_TRUE(Press("startButton"));
  t.engine.Steps(100);
  EXPECT_TRUE(Active("bg"));
  EXPECT_TRUE(Active("cha"));
  EXPECT_FALSE(Active("startButton"));
  EXPECT_TRUE(game::MyAnimation::showText);
  ASSERT_TRUE(Press("bg"));
  t.engine.Steps(120);
  EXPECT_FALSE(game::MyAnimation::showText) << "the light went off";
  EXPECT_FALSE(Active("promptPlate"));
  t.engine.Steps(300);
  ASSERT_EQ(t.scene().name(), "main");
  EXPECT_EQ(t.engine.prefs().GetString("language"), "ar");
  EXPECT_EQ(t.engine.locale.SelectedLocale()->code(), "ar");
  int labels = 0;
  for (auto* l : t.scene().FindComponents<engine::TextLabel>(true)) {
    if (l->object().tag == "fixed") continue;
    ++labels;
    EXPECT_EQ(l->font, "ar") << l->object().Path();
    EXPECT_TRUE(l->bold) << l->object().Path();
  }
  EXPECT_GT(labels, 10);
}

TEST_F(IntroFlow, ALaterLaunchWithASavedRaceCanSkipToIt) {
  t.engine.prefs().SetString("language", "ko");
  t.engine.prefs().SetInt("Scene", 1);
  t.engine.LoadScene("intro");
  t.engine.Steps(3);
  EXPECT_FALSE(Active("LangPanel"));
  EXPECT_TRUE(Active("gamePanel"));
  ASSERT_TRUE(Active("skipbtn"));
  ASSERT_TRUE(Press("skipbtn"));
  t.engine.Steps(71);
  EXPECT_EQ(t.scene().name(), "intro") << "1.2 s of cover first";
  t.engine.Step();
  EXPECT_EQ(t.scene().name(), "main");
}

}  // namespace
