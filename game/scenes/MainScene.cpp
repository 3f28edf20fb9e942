#include "game/scenes/MainScene.h"

#include "game/actors/Health.h"
#include "game/actors/MAINCHARACTER.h"
#include "game/actors/balloon.h"
#include "game/actors/enemy.h"
#include "game/actors/fairy_movement.h"
#include "game/intro/LocalizeString.h"
#include "game/intro/Music.h"
#include "game/intro/ScreenCapture2.h"
#include "game/scenes/SceneKit.h"
#include "game/scenes/SettingsPanel.h"
#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/swimStore.h"
#include <filesystem>

#include "platform/audio/SoundPlayer.h"
#include "platform/prefs/Preferences.h"
#include "platform/engine/Scene.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "game/scenes/StorePanel.h"
#include "game/stores/store.h"

namespace game {

namespace {
using engine::Color;
using engine::Rect;

const Color kWhite{1, 1, 1, 1};
const Color kGold{1, 0.86f, 0.35f, 1};
const Color kCyan{0.62f, 0.93f, 1, 1};
const Color kButton{0.32f, 0.78f, 1, 1};  // the normal colour of the round menu buttons
const Color kDark{0.12f, 0.16f, 0.3f, 1};

engine::SceneObject* Sound(engine::Scene& s, const char* name, const char* clip, float volume, bool loop, bool autoPlay) {
  auto* o = s.Create(name);
  auto* p = o->AddComponent<engine::SoundPlayer>();
  p->clip = clip;
  p->volume = volume;
  p->loop = loop;
  p->playOnStart = autoPlay;
  return o;
}
// Screenshots of the W key go beside the preferences, in screenshots/.
std::string ScreenshotFolder() {
  return (std::filesystem::path(engine::DefaultPrefsPath()).parent_path() / "screenshots").string();
}
}  // namespace

void BuildMainScene(engine::Scene& s) {
  // ---- World ----
  auto* camObj = s.Create("Main Camera");
  camObj->localPosition = {0, 0, -10};
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->orthographicSize = textFunc::camSizeMin;
  cam->background = {0.04f, 0.12f, 0.24f, 1};

  auto* backdrop = UiObject(s, "Backdrop", nullptr, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  backdrop->AddComponent<engine::Canvas>()->behindWorld = true;
  AddImage(UiObject(s, "bg_fluid", backdrop, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}), "bg_fluid");

  // The competitor template: the crowd is copied from it. It swims too.
  auto* enemyTmpl = s.Create("enemy");
  enemyTmpl->tag = "enemy";
  {
    auto* sd = enemyTmpl->AddComponent<engine::SpriteDisplay>();
    sd->sprite = "enemy_swim_0";
    sd->size = {2.4f, 1.0f};
    sd->color = {1, 1, 1, 0.92f};
    auto* an = enemyTmpl->AddComponent<engine::Animator>();
    an->controllerName = "enemy_swim";  // assets/animations/enemy_swim.json
    enemyTmpl->AddComponent<enemy>();
  }

  auto* hero = s.Create("MainCharacter");
  hero->localPosition = {textFunc::chaPosXMin, 0, 0};
  hero->localScale = {textFunc::chaScaleMin, textFunc::chaScaleMin, 0};
  {
    auto* sd = hero->AddComponent<engine::SpriteDisplay>();
    sd->sprite = "hero_swim_0";
    sd->size = {3.0f, 1.25f};  // a touch larger than a competitor of the same depth: the hero
    sd->sortingOrder = 12;  // in front of most of the crowd, behind the nearest swimmers
    auto* an = hero->AddComponent<engine::Animator>();
    an->controllerName = "hero_swim";
    auto* mc = hero->AddComponent<MAINCHARACTER>();
    mc->cha_animation = an;
  }

  // The fairy companion (shown once the health line is bought) and its heart, parked at
  // x = -99 where it stays inert.
  auto* heartTmpl = s.Create("heart");
  heartTmpl->localPosition = {-99, 0, 0};
  {
    auto* sd = heartTmpl->AddComponent<engine::SpriteDisplay>();
    sd->sprite = "heart_tint";  // a pale heart: the fade colours it pink
    sd->size = {2.2f, 2.2f};
    sd->sortingOrder = 11;
    heartTmpl->AddComponent<heartMovement>();
  }
  auto* fairyObj = s.Create("fairy");
  fairyObj->localPosition = {textFunc::chaPosXMin - 1.5f, 1.2f, 0};
  fairyObj->localScale = {0.4f * textFunc::chaScaleMin, 0.4f * textFunc::chaScaleMin, 0};
  {
    auto* sd = fairyObj->AddComponent<engine::SpriteDisplay>();
    sd->sprite = "fairy_0";
    sd->size = {2.6f, 2.6f};
    sd->sortingOrder = 13;
    fairyObj->AddComponent<engine::Animator>()->controllerName = "fairy";
    auto* fm = fairyObj->AddComponent<fairy_movement>();
    fm->player = hero;
    fm->heart = heartTmpl;
  }

  // ---- Sound ----
  Sound(s, "BGM_NORMAL", "bgm_normal", 0.55f, true, true)->AddComponent<BGM_NORMAL>();
  Sound(s, "BGM_FEVER", "bgm_fever", 0.6f, true, false)->AddComponent<BGM_FEVER>();
  Sound(s, "MagicSound", "magic", 0.8f, false, false)->AddComponent<MagicSound>();
  s.Create("ScreenCapture")->AddComponent<ScreenCapture2>()->folder = ScreenshotFolder();

  // ---- UI ----
  auto* ui = UiObject(s, "Canvas", nullptr, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  ui->AddComponent<engine::Canvas>()->sortingOrder = 10;
  ui->AddComponent<Dictionary>();

  auto* controllerObj = s.Create("GameController");
  auto tfHolder = std::make_unique<textFunc>();
  textFunc* tf = tfHolder.get();

  // The race field: a tap anywhere not covered by another control.
  auto* tapObj = UiObject(s, "tapButton", ui, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  AddImage(tapObj, "", {0, 0, 0, 0});
  auto* tapBtn = AddButton(tapObj, controllerObj, "textFunc", "ButtonClicked");
  tapBtn->clickSound = "tap";
  tapBtn->pressedTint = {1, 1, 1, 1};
  s.primaryButton = tapObj;

  auto* feverImage = UiObject(s, "feverImage", ui, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  AddImage(feverImage, "fever_overlay");
  feverImage->SetActive(false);

  // Race readouts on a plate at the top.
  auto* hud = UiObject(s, "HUD", ui, {40, 50, 1000, 270});
  AddImage(hud, "ui_plate");
  auto* score = UiObject(s, "score_text", hud, {40, 22, 920, 130});
  auto* scoreLabel = AddLabel(score, 84, kWhite, engine::HAlign::Center, true);
  scoreLabel->wrap = false;
  auto* points = UiObject(s, "point_text", hud, {50, 160, 450, 84});
  auto* pointLabel = AddLabel(points, 54, kGold, engine::HAlign::Left, true);
  pointLabel->wrap = false;
  auto* speed = UiObject(s, "speed_text", hud, {500, 160, 450, 84});
  auto* speedLabel = AddLabel(speed, 46, kCyan, engine::HAlign::Right);
  speedLabel->wrap = false;

  // The overtaking rate is blue or red, so it sits on a light pill to stay readable.
  auto* ratePill = UiObject(s, "ratePlate", ui, {300, 336, 480, 86});
  AddImage(ratePill, "ui_button", {1, 1, 1, 0.92f});
  auto* rate = UiObject(s, "overpass_text", ratePill, {20, 6, 440, 74});
  auto* rateLabel = AddLabel(rate, 50, textFunc::rateBlue, engine::HAlign::Center, true);
  rateLabel->wrap = false;

  // Fever gauge.
  auto* gauge = UiObject(s, "feverSlider", ui, {170, 452, 820, 64});
  auto* slider = AddGauge(gauge);
  AddImage(UiObject(s, "feverBadge", ui, {70, 424, 120, 120}), "fever_badge");

  // Bottom bar: the menu buttons.
  auto* navigator = UiObject(s, "navigator", ui, {0, 1640, engine::kCanvasWidth, 240});
  auto* storeOpen = UiObject(s, "storeOpenButton", navigator, {70, 30, 200, 200});
  AddImage(storeOpen, "ui_button_round", kButton);
  AddImage(UiObject(s, "icon", storeOpen, {40, 40, 120, 120}), "icon_store");
  auto* buyableIcon = UiObject(s, "buyableIcon", storeOpen, {138, -10, 72, 72});
  AddImage(buyableIcon, "icon_buyable");
  buyableIcon->SetActive(false);

  auto* swimOpen = UiObject(s, "swimStoreOpenButton", navigator, {310, 30, 200, 200});
  AddImage(swimOpen, "ui_button_round", kButton);
  AddImage(UiObject(s, "icon", swimOpen, {40, 40, 120, 120}), "icon_swim");
  swimOpen->SetActive(false);  // the swim styles arrive with their store

  // Top-right options (pause, trivia) arrive with their features; the group is hidden while
  // the store is open.
  auto* buttonOption = UiObject(s, "buttonOption", ui, {780, 1500, 300, 120});

  // The normal button colour the tutorial restores.
  auto* defaultBtn = UiObject(s, "defaultBtn", ui, {0, 0, 10, 10});
  AddImage(defaultBtn, "", kButton);
  defaultBtn->SetActive(false);

  // Panels whose behaviour comes with later features are present and hidden.
  auto* pausePanel = UiObject(s, "pausePanel", ui, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  AddImage(pausePanel, "ui_dim", {0, 0, 0, 0.6f})->blocksRaycasts = true;
  {
    // It is its own dim. The back key must resume the race, so it stays inert until the
    // resume handler (textFunc.ResumeGame) is bound as its close handler.
    auto* p = pausePanel->AddComponent<engine::Panel>();
    p->dimColor = {0, 0, 0, 0};
    p->backCloses = false;
  }
  pausePanel->SetActive(false);
  auto* debugPanel = UiObject(s, "DebugPanel", ui, {140, 500, 800, 900});
  AddImage(debugPanel, "ui_panel")->blocksRaycasts = true;
  debugPanel->AddComponent<engine::Panel>();  // the back key hides it, as its close button does
  debugPanel->SetActive(false);
  // Found by name at start-up, so they stay active (they draw nothing yet).
  UiObject(s, "HealthSlider", ui, {240, 1000, 600, 48});
  UiObject(s, "PANEL", ui, {90, 700, 900, 500});

  // Speech balloon beside the cell; tapping it closes it.
  auto* balloonObj = UiObject(s, "balloon", ui, {60, 640, 800, 330});
  auto* bc = balloonObj->AddComponent<engine::Canvas>();
  AddImage(balloonObj, "balloon");
  auto* bText = UiObject(s, "balloonText", balloonObj, {60, 34, 680, 200});
  auto* bLabel = AddLabel(bText, 44, kDark, engine::HAlign::Center, true);
  bLabel->minFontSize = 24;
  auto bl = std::make_unique<balloon>();
  bl->balloonText = bLabel;
  bl->balloonCanvas = bc;
  balloonObj->Attach(std::move(bl));
  AddButton(balloonObj, balloonObj, "balloon", "Exit");

  // ---- Stores ----
  s.Create("swimStore")->AddComponent<swimStore>();
  store* st = BuildStorePanel(s, ui);
  if (st) {
    st->buyableIcon = buyableIcon;
    st->navigator = navigator;
    st->buttonOption = buttonOption;
    AddButton(storeOpen, &st->object(), "store", "OpenStore");
  }

  BuildSettingsPanel(s, ui, navigator);

  // ---- The controller, wired last so every reference exists ----
  controllerObj->AddComponent<LocalizeString>();
  tf->score_text = scoreLabel;
  tf->point_text = pointLabel;
  tf->speed_text = speedLabel;
  tf->overpass_text = rateLabel;
  tf->feverSlider = slider;
  tf->feverImage = feverImage;
  tf->mainCha = hero;
  tf->fairy = fairyObj;
  tf->myCam = cam;
  tf->enemy = enemyTmpl;
  tf->canvas = ui;
  tf->storeOpenButton = storeOpen;
  tf->upgradeButton = s.Find("upgradeButton", true);
  tf->swimStoreOpenButton = swimOpen;
  tf->upgradeButton2 = s.Find("upgradeButton2", true);
  tf->pausePanel = pausePanel;
  tf->defaultBtn = defaultBtn;
  tf->DebugPanel = debugPanel;
  controllerObj->Attach(std::move(tfHolder));
}

}  // namespace game
