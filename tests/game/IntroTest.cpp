#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actors/balloon.h"
#include "game/intro/DaytoNight.h"
#include "game/intro/FontChanger.h"
#include "game/intro/Music.h"
#include "game/intro/MyAnimation.h"
#include "game/intro/TranstitionScript.h"
#include "game/state/GameState.h"
#include "platform/core/NumberText.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

using namespace game;

namespace {

// A controller that enters the state named by each trigger, from any state.
std::shared_ptr<const engine::AnimatorController> Triggers(const std::vector<std::string>& names) {
  std::string params, states = R"({"name": "idle", "clip": {"length": 1}})", transitions;
  for (const std::string& n : names) {
    params += std::string(params.empty() ? "" : ", ") + R"({"name": ")" + n + R"(", "type": "trigger"})";
    states += R"(, {"name": ")" + n + R"(", "clip": {"length": 1}})";
    transitions += std::string(transitions.empty() ? "" : ", ") + R"({"to": ")" + n +
                   R"(", "conditions": [{"parameter": ")" + n + R"(", "op": "trigger"}]})";
  }
  std::string err;
  auto c = engine::ParseAnimatorController(
      "{\"parameters\": [" + params + "], \"states\": [" + states + "], \"transitions\": [" + transitions + "]}",
      "test", &err);
  EXPECT_TRUE(c) << err;
  return c;
}

engine::Animator* AddAnimator(engine::SceneObject* o, const std::vector<std::string>& triggers) {
  auto* a = o->AddComponent<engine::Animator>();
  a->controller = Triggers(triggers);
  return a;
}

struct IntroTest : ::testing::Test {
  IntroTest() { ResetClassFields(); }
  ~IntroTest() override { ResetClassFields(); }

  // The intro's objects as the scene wires them: the selector sits on the language panel,
  // which is hidden when the scene loads.
  void BuildIntro(engine::Scene& s) {
    auto* root = s.Create("Intro");
    opening = AddAnimator(root, {"en", "ko", "ja", "zh", "es"});
    intro = root->AddComponent<MyAnimation>();
    auto* gamePanel = s.Create("gamePanel", root);
    auto* langPanel = s.Create("LangPanel", root);
    langPanel->SetActive(false);
    fonts = langPanel->AddComponent<FontChanger>();
    for (const std::string& code : FontChanger::LanguageCodes()) {
      auto* b = s.Create("lang_" + code, langPanel);
      fonts->btns.push_back(b->AddComponent<engine::Button>());
    }
    auto* start = s.Create("startButton", gamePanel);
    auto* bg = s.Create("bg", gamePanel);
    auto* cha = s.Create("cha", gamePanel);
    auto* skip = s.Create("skipbtn", gamePanel);
    auto* prompt = s.Create("prompt", bg);
    promptLabel = prompt->AddComponent<engine::TextLabel>();
    auto* fixedObj = s.Create("logo", gamePanel);
    fixedObj->tag = "fixed";
    fixedLabel = fixedObj->AddComponent<engine::TextLabel>();
    fixedLabel->font = "logo";
    fixedLabel->bold = true;
    auto* hiddenObj = s.Create("later", gamePanel);
    hiddenObj->SetActive(false);
    hiddenLabel = hiddenObj->AddComponent<engine::TextLabel>();
    auto* overlay = s.Create("Transition");
    overlayAnim = AddAnimator(overlay, {"end", "start"});
    transition = overlay->AddComponent<TranstitionScript>();
    transition->transitionAnim = overlayAnim;
    transition->sceneName = "next";

    intro->btAnim = AddAnimator(start, {"show"});
    intro->transitionAnim = overlayAnim;
    intro->startButton = start;
    intro->bg = bg;
    intro->cha = cha;
    intro->skipbtn = skip;
    intro->gamePanel = gamePanel;
    intro->LangPanel = langPanel;
    intro->fontChanger = fonts;
    intro->myText = promptLabel;

    day = bg->AddComponent<DaytoNight>();
    day->myText = prompt;
    day->bg_animation = bg->AddComponent<engine::Animator>();
    day->cha_animation = cha->AddComponent<engine::Animator>();
  }

  void LoadIntro() {
    t.engine.RegisterScene("intro", [this](engine::Scene& s) { BuildIntro(s); });
    t.engine.RegisterScene("next", [](engine::Scene& s) { s.Create("NextScene"); });
    t.engine.LoadScene("intro");
  }
  engine::Preferences& prefs() { return t.engine.prefs(); }
  std::string selected() {
    const auto& s = t.engine.locale.SelectedLocale();
    return s ? s->code() : "";
  }
  std::vector<bool> interactable() {
    std::vector<bool> out;
    for (auto* b : fonts->btns) out.push_back(b->interactable);
    return out;
  }
  static std::vector<bool> OnlyOff(int idx) {
    std::vector<bool> v(11, true);
    if (idx >= 0 && idx < 11) v[static_cast<size_t>(idx)] = false;
    return v;
  }

  TestEngine t;
  MyAnimation* intro = nullptr;
  FontChanger* fonts = nullptr;
  TranstitionScript* transition = nullptr;
  DaytoNight* day = nullptr;
  engine::Animator* opening = nullptr;
  engine::Animator* overlayAnim = nullptr;
  engine::TextLabel* promptLabel = nullptr;
  engine::TextLabel* fixedLabel = nullptr;
  engine::TextLabel* hiddenLabel = nullptr;
};

TEST_F(IntroTest, EachLanguageButtonSelectsItsLocaleFontAndWeight) {
  struct Case {
    int idx;
    const char* code;
    const char* font;
    bool bold;
  };
  const Case cases[] = {
      {0, "ja", "ja", true},       {1, "ko", "ko", true},       {2, "en", "zh_ch", false},
      {3, "zh", "zh", false},      {4, "zh-TW", "zh_ch", false}, {5, "es", "zh_ch", false},
      {6, "ar", "ar", true},       {7, "fr", "zh_ch", false},   {8, "de", "zh_ch", false},
      {9, "pt", "zh_ch", false},   {10, "ru", "zh_ch", false},
  };
  prefs().SetString("language", "en");
  LoadIntro();
  fonts->ar = "arabic-face";  // the slots are the scene's; the table picks the slot
  for (const Case& c : cases) {
    fonts->FontSelected(c.idx);
    const std::string want = c.idx == 6 ? "arabic-face" : c.font;
    EXPECT_EQ(selected(), c.code) << c.idx;
    EXPECT_EQ(prefs().GetString("language"), c.code) << c.idx;
    EXPECT_EQ(promptLabel->font, want) << c.code;
    EXPECT_EQ(promptLabel->bold, c.bold) << c.code;
    EXPECT_EQ(hiddenLabel->font, want) << "inactive labels follow too: " << c.code;
    EXPECT_EQ(hiddenLabel->bold, c.bold) << c.code;
    EXPECT_EQ(fonts->myFont, want) << c.code;
    EXPECT_EQ(fixedLabel->font, "logo") << "a fixed label keeps its font: " << c.code;
    EXPECT_TRUE(fixedLabel->bold) << c.code;
    EXPECT_EQ(interactable(), OnlyOff(c.idx)) << "only the chosen button is marked: " << c.code;
  }
}

TEST_F(IntroTest, BadIndexesAndUnknownCodesKeepTheSelection) {
  prefs().SetString("language", "de");
  LoadIntro();
  fonts->FontSelected(8);
  for (int idx : {-1, 11, 99}) {
    fonts->FontSelected(idx);
    EXPECT_EQ(selected(), "de") << idx;
    EXPECT_EQ(interactable(), OnlyOff(-1)) << "every button is reset: " << idx;
  }
  // An unknown code leaves the selection, and the fonts are applied for it.
  fonts->FontSelected(0);
  fonts->LoadLocale("xx");
  EXPECT_EQ(selected(), "ja");
  EXPECT_EQ(promptLabel->font, "ja");
  EXPECT_EQ(fonts->FontFor("xx"), "zh_ch");
  EXPECT_FALSE(FontChanger::BoldFor("xx"));
}

TEST_F(IntroTest, FirstLaunchShowsThePanelAndItsFirstFrameSelectsAndStoresEnglish) {
  LoadIntro();
  ASSERT_FALSE(prefs().HasKey("language"));
  t.engine.Step();
  EXPECT_TRUE(intro->started);
  EXPECT_TRUE(intro->LangPanel->activeSelf());
  EXPECT_FALSE(intro->gamePanel->activeSelf());
  EXPECT_EQ(opening->currentState(), "idle");  // the opening waits for the choice
  t.engine.Step();  // the panel's selector has its first frame now
  EXPECT_EQ(selected(), "en");
  EXPECT_EQ(prefs().GetString("language"), "en");
  EXPECT_EQ(interactable(), OnlyOff(2)) << "English starts marked";
  fonts->FontSelected(6);
  intro->StartGame();
  t.engine.Step();
  EXPECT_FALSE(intro->LangPanel->activeSelf());
  EXPECT_TRUE(intro->gamePanel->activeSelf());
  EXPECT_EQ(prefs().GetString("language"), "ar");
  EXPECT_EQ(opening->currentState(), "ja");
  EXPECT_EQ(promptLabel->font, "ar");
}

TEST_F(IntroTest, TheDesktopLanguageStartsMarkedOnThePanel) {
  t.engine.locale.SetSelectedLocale(engine::LocaleId::FromCode("zh-TW"));
  LoadIntro();
  t.engine.Steps(2);
  EXPECT_EQ(prefs().GetString("language"), "zh-TW");
  EXPECT_EQ(interactable(), OnlyOff(4));
  EXPECT_EQ(promptLabel->font, "zh_ch");
}

TEST_F(IntroTest, ConfirmingWithoutALanguageStoresEnglish) {
  LoadIntro();
  t.engine.Step();
  prefs().DeleteKey("language");
  intro->StartGame();
  EXPECT_EQ(prefs().GetString("language"), "en");
  t.engine.Step();
  EXPECT_EQ(opening->currentState(), "en");
}

TEST_F(IntroTest, ALaterLaunchPlaysTheOpeningOfTheStoredLanguage) {
  struct Case {
    const char* code;
    const char* trigger;
  };
  const Case cases[] = {{"en", "en"}, {"ko", "ko"}, {"ja", "ja"}, {"zh", "zh"}, {"es", "es"}, {"zh-TW", "zh"},
                        {"ar", "ja"}, {"fr", "ja"}, {"de", "ja"}, {"pt", "ja"}, {"ru", "ja"}, {"xx", "ja"}};
  for (const Case& c : cases) {
    EXPECT_EQ(MyAnimation::OpeningTrigger(c.code), c.trigger) << c.code;
    t.engine.prefs().DeleteAll();
    ResetClassFields();
    t.engine.prefs().SetString("language", c.code);
    t.engine.locale.SetSelectedLocale(engine::LocaleId::FromCode(c.code));
    LoadIntro();
    t.engine.Steps(2);
    EXPECT_EQ(opening->currentState(), c.trigger) << c.code;
    EXPECT_FALSE(intro->LangPanel->activeSelf()) << c.code;
    EXPECT_FALSE(intro->startButton->activeSelf()) << c.code;
    EXPECT_FALSE(intro->bg->activeSelf()) << c.code;
    EXPECT_FALSE(intro->cha->activeSelf()) << c.code;
  }
}

TEST_F(IntroTest, TheSkipButtonShowsOnlyWhileARaceIsSaved) {
  for (int sceneValue : {0, 1, 2}) {
    prefs().SetString("language", "en");
    prefs().SetInt("Scene", sceneValue);
    LoadIntro();
    t.engine.Step();
    EXPECT_EQ(intro->skipbtn->activeSelf(), sceneValue == 1) << sceneValue;
  }
  intro->SKIP();
  EXPECT_TRUE(TranstitionScript::sceneChange);
}

TEST_F(IntroTest, TheStartButtonHoldsTheOpeningAndStartsTheTimedTransition) {
  prefs().SetString("language", "ko");
  LoadIntro();
  t.engine.Step();
  intro->PauseAnim();
  EXPECT_TRUE(intro->startButton->activeSelf());
  EXPECT_EQ(opening->speed, 0);
  t.engine.Step();
  EXPECT_EQ(intro->btAnim->currentState(), "show");

  intro->PlayBgAnim();
  EXPECT_TRUE(MyAnimation::showText);
  EXPECT_TRUE(MagicSound::play);
  t.engine.Step();
  EXPECT_EQ(overlayAnim->currentState(), "end");
  // Frozen while the time scale is 0.
  t.engine.clock.timeScale = 0;
  t.engine.Steps(300);
  EXPECT_TRUE(intro->startButton->activeSelf());
  t.engine.clock.timeScale = 1;
  t.engine.Steps(70);  // 71 frames of 1/60 s: not yet 1.2 s
  EXPECT_TRUE(intro->startButton->activeSelf());
  EXPECT_EQ(overlayAnim->currentState(), "end");
  t.engine.Step();
  EXPECT_FALSE(intro->startButton->activeSelf());
  EXPECT_TRUE(intro->bg->activeSelf());
  EXPECT_TRUE(intro->cha->activeSelf());
  t.engine.Step();
  EXPECT_EQ(overlayAnim->currentState(), "start");
}

TEST_F(IntroTest, ThePromptPulsesWithinTheAlphaRange) {
  const double pi = 3.14159265358979;
  EXPECT_EQ(MyAnimation::PromptAlpha(pi / 3), 255);      // the peak, 256, is clamped
  EXPECT_EQ(MyAnimation::PromptAlpha(pi), 0);            // the trough
  EXPECT_EQ(MyAnimation::PromptAlpha(0), 128);
  for (int i = 0; i < 2000; ++i) {
    const int a = MyAnimation::PromptAlpha(i * 0.01);
    ASSERT_GE(a, 0);
    ASSERT_LE(a, 255);
  }
  prefs().SetString("language", "en");
  LoadIntro();
  t.engine.Step();
  promptLabel->color = {1, 0, 0, 1};
  t.engine.Step();
  EXPECT_EQ(promptLabel->color.r, 1) << "untouched while the prompt is off";
  MyAnimation::showText = true;
  t.engine.Steps(20);
  EXPECT_EQ(intro->textAlpha, MyAnimation::PromptAlpha(t.engine.clock.time));
  EXPECT_FLOAT_EQ(promptLabel->color.r, 50 / 255.0f);
  EXPECT_FLOAT_EQ(promptLabel->color.a, intro->textAlpha / 255.0f);
}

TEST_F(IntroTest, DayToNightMovesTheCharacterTurnsTheLightOffAndAsksForTheScene) {
  prefs().SetString("language", "en");
  LoadIntro();
  t.engine.Step();
  MyAnimation::showText = true;
  balloon::showMsg = true;
  day->DaytoNightClicked();
  EXPECT_FALSE(balloon::showMsg);
  EXPECT_EQ(day->cha_animation->GetInteger("state"), 1);
  day->LightOff();
  EXPECT_FALSE(MyAnimation::showText);
  EXPECT_FALSE(day->myText->activeSelf());
  EXPECT_EQ(day->cha_animation->GetInteger("state"), 2);
  EXPECT_FALSE(day->bg_animation->GetBool("day"));
  EXPECT_FALSE(TranstitionScript::sceneChange);
  day->GotoScene2();
  EXPECT_TRUE(TranstitionScript::sceneChange);
}

TEST_F(IntroTest, TheHintGoesToTheBalloonAFrameLater) {
  t.engine.locale.SetEntry("en", "UI", "GetShowHintText", "Tap the screen!");
  prefs().SetString("language", "en");
  LoadIntro();
  t.engine.Steps(3);
  intro->ShowHint();
  EXPECT_EQ(balloon::msg, "Tap the screen!");
  EXPECT_TRUE(balloon::showMsg);
  EXPECT_EQ(balloon::timer, static_cast<float>(t.engine.clock.frameCount + 1));
}

TEST_F(IntroTest, ASceneChangeCoversTheViewAndLoadsAfterTwelveTenthsOfASecond) {
  prefs().SetString("language", "en");
  LoadIntro();
  TranstitionScript::goEnd = true;
  t.engine.Step();
  EXPECT_FALSE(TranstitionScript::goEnd) << "cleared on the first frame";
  EXPECT_EQ(overlayAnim->currentState(), "idle");

  // Both requests in one frame: the load starts and the opening is played too.
  TranstitionScript::sceneChange = true;
  TranstitionScript::goEnd = true;
  t.engine.Step();
  EXPECT_FALSE(TranstitionScript::sceneChange);
  EXPECT_FALSE(TranstitionScript::goEnd);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    t.engine.Step();
    if (seen.empty() || seen.back() != overlayAnim->currentState()) seen.push_back(overlayAnim->currentState());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"end", "start"}));
  t.engine.clock.timeScale = 0;
  t.engine.Steps(500);
  EXPECT_EQ(t.engine.scene().name(), "intro") << "game time stands still";
  t.engine.clock.timeScale = 1;
  t.engine.Steps(67);  // 71 frames of game time since the request
  EXPECT_EQ(t.engine.scene().name(), "intro");
  t.engine.Step();
  EXPECT_EQ(t.engine.scene().name(), "next");
  EXPECT_NE(t.engine.scene().Find("NextScene"), nullptr);
}

TEST_F(IntroTest, ARequestForAMissingSceneStaysRaisedAndTheSceneStays) {
  prefs().SetString("language", "en");
  LoadIntro();
  transition->sceneName = "final";
  TranstitionScript::sceneChange = true;
  t.engine.Steps(200);
  EXPECT_TRUE(TranstitionScript::sceneChange);
  EXPECT_EQ(overlayAnim->currentState(), "idle") << "the view is not covered";
  EXPECT_EQ(t.engine.scene().name(), "intro");
}

}  // namespace
