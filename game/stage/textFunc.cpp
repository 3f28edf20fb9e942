#include "game/stage/textFunc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/actors/Health.h"
#include "game/actors/VirusScript.h"
#include "game/intro/TranstitionScript.h"
#include "game/services/AchievementsManager.h"
#include "game/services/RewardedAdsManager.h"
#include "game/stores/Dictionary.h"
#include "game/actors/balloon.h"
#include "game/actors/fairy_movement.h"
#include "game/intro/LocalizeString.h"
#include "game/intro/Music.h"
#include "game/services/AskForReview.h"
#include "game/stage/RaceText.h"
#include "game/stores/Panel.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
constexpr float bezier = 0.1f;  // easing factor of the swim level

void SetImageColor(engine::SceneObject* o, const engine::Color& c) {
  if (!o) return;
  if (auto* img = o->GetComponent<engine::Image>()) img->color = c;
}
}  // namespace

std::string textFunc::Localized(const char* key) const { return engine::Locale().GetLocalizedString(key); }

float textFunc::Map(float s, float a1, float a2, float b1, float b2) { return engine::Map(s, a1, a2, b1, b2); }

int textFunc::NewStartPosition() {
  int r = engine::Rand().Range(390000000, 400000000);
  return engine::RoundToInt(static_cast<float>(r));
}

void textFunc::OnFirstFrame() {
  // Its own texts, the pause panel hidden, the health bar.
  lang = object().GetComponent<LocalizeString>();
  if (pausePanel) pausePanel->SetActive(false);
  // Play time counts from here (a load below counts from its own moment).
  playTimeFrom = engine::Time().fixedTime;
  // Back from the final stage: a new race.
  if (engine::Prefs().GetInt("Ending") == 1) {
    DeleteSaveData();
    engine::Prefs().SetInt("Ending", 2);
  }
  // The debug panel hidden, the trivia card, the frame rate.
  if (DebugPanel) DebugPanel->SetActive(false);
  engine::Time().targetFrameRate = 60;
  // A new start position. The first rate reading compares with this position, not with the 0 of a fresh launch.
  currentScore = NewStartPosition();
  pastScore = currentScore;
  // The greeting shows about 30 frames later.
  balloon::timer = static_cast<float>(engine::Time().frameCount + 30);
  balloon::showMsg = true;
  updateScoreText();
  // The greeting: a welcome back after the ending (and the review prompt), else the position.
  const bool endingGreeting = engine::Prefs().GetString("endingJustFinished") == "true";
  if (endingGreeting) {
    balloon::Compose([] { return engine::Locale().GetLocalizedString("STRING_018"); });
    engine::Prefs().SetString("endingJustFinished", "false");
    engine::Prefs().Save();
    if (askForReview) askForReview->Show();
  } else {
    updateScoreText();
    PostGreeting();
  }
  // Fills the speed label and counts as a tap.
  ButtonClicked();
  // A race in progress continues; its greeting names the loaded position.
  if (engine::Prefs().GetInt("Scene") == 1) {
    LoadData();
    if (!endingGreeting) {
      updateScoreText();
      PostGreeting();
    }
  }
  // From here on the race may be saved.
  loaded = true;
}

void textFunc::PostGreeting() {
  // The position as it is now, written in whichever language the balloon is read in.
  balloon::Compose([score = currentScore] {
    int64_t scratch = 0;
    engine::Localization& locale = engine::Locale();
    return locale.GetLocalizedString("STRING_004") + RacePositionText(score, scratch) +
           locale.GetLocalizedString("STRING_005");
  });
}

void textFunc::ShowRateArrow(bool gaining) {
  if (!overpass_arrow) return;
  overpass_arrow->sprite = gaining ? "icon_rate_up" : "icon_rate_down";
  overpass_arrow->color = gaining ? rateBlue : rateRed;
}

void textFunc::OnFrame() {
  engine::FrameClock& clock = engine::Time();
  // The fairy follows the health line's level.
  int f = store::storeStatue.size() > 4 ? store::storeStatue[4] : 0;
  if (f != currentFairy) {
    currentFairy = f;
    if (fairy) {
      fairy->SetActive(f != 0);
      if (f != 0)
        if (auto* fm = fairy->GetComponent<fairy_movement>()) fm->SetFairy(f);
    }
  }
  // Crowd: top up to the target; surplus copies remove themselves at the left edge.
  if (currentEnemyCount < targetEnemyCount && enemy) {
    for (int i = currentEnemyCount; i < targetEnemyCount; ++i) scene().Copy(*enemy);
    currentEnemyCount = targetEnemyCount;
  }
  // Swim level and view ease towards the target.
  if (targetSwimLevel != currentSwimLevel) {
    float d = targetSwimLevel - currentSwimLevel;
    float sq = d * d;
    if (static_cast<double>(sq) < 0.001) currentSwimLevel = targetSwimLevel;
    currentSwimLevel = currentSwimLevel + (targetSwimLevel - currentSwimLevel) * bezier;
    updateCamera();
    if (myCam) myCam->orthographicSize = targetCamSize;
    float sc = targetChaScale;
    if (mainCha) {
      engine::Vec3 p = mainCha->position();
      mainCha->SetPosition({p.x + (targetChaPosX - p.x) * 0.2f, p.y, 0});
      mainCha->localScale = {sc, sc, 0};
    }
    if (fairy) fairy->localScale = {0.4f * sc, 0.4f * sc, 0};
  }
  // Labels.
  updateScoreText();
  if (score_text) score_text->text = PositionPlateText(currentScore, scoreText);
  if (point_text) point_text->text = PointsText(myPoint);
  // Speed decay, once per frame.
  if (mySpeed > 0) mySpeed = mySpeed * (dropValue * (1 - clock.deltaTime));
  // Every 30 frames: the tutorial and trivia checks and the overtaking rate.
  if (clock.frameCount >= targetT) {
    targetT = static_cast<int>(clock.frameCount + 30);
    TutorialCheck();
    DicCheck();
    // 32-bit differences, wrapping like the integers they are.
    int32_t d = engine::WrapSub(currentScore, pastScore);
    int32_t n;
    if (d <= 0) {
      if (overpass_text) overpass_text->color = rateBlue;
      ShowRateArrow(true);
      n = engine::WrapSub(pastScore, currentScore);
    } else {
      if (overpass_text) overpass_text->color = rateRed;
      ShowRateArrow(false);
      n = d;
    }
    // A 32-bit product (it wraps like the integer it is), then widened.
    tempScore = static_cast<int32_t>(static_cast<uint32_t>(n) * 2u);
    if (overpass_text) overpass_text->text = RateText(tempScore);
    pastScore = currentScore;
  }
  // Speeds: top and automatic speed, raised in a fever.
  float b = (basicSpeed + tailPowerBonus) * swimPowerBonus;
  if (onFever) {
    myAutoSpeed = feverBonus * autoSpeed / 5;
    myMaxSpeed = b * feverBonus;
  } else {
    myMaxSpeed = b;
    myAutoSpeed = autoSpeed;
  }
  // Fever cycle, in game seconds since launch.
  float now = static_cast<float>(clock.time);
  if (onFever) {
    if (tutorial == 0) tutorial = 1;
    if (feverSlider) feverSlider->value = (onFeverTime - now) / feverDuration;
    if (onFeverTime < now) {
      feverPoint = 0;
      if (feverImage) feverImage->SetActive(false);
      onFever = false;
      targetSwimLevel = targetSwimLevel - 1;
      feverCheck = true;
      BGM_FEVER::stop = true;
      BGM_NORMAL::play = true;
    }
  } else {
    if (now < onFeverTime + feverCoolTime) {
      feverPoint = 0;
      if (tutorial == 1) {
        balloon::showMsg = true;
        balloon::Compose([] { return engine::Locale().GetLocalizedString("STRING_009"); });
        if (storeOpenButton)
          if (auto* img = storeOpenButton->GetComponent<engine::Image>()) defaultColor = img->color;
        SetImageColor(storeOpenButton, highlightYellow);
        SetImageColor(upgradeButton, highlightYellow);
        tutorial = 2;
        feverCheck = false;
      }
    }
    if (feverSlider) feverSlider->value = static_cast<float>(feverPoint) / (static_cast<float>(feverGoal) + 0.001f);
    if (feverPoint >= feverGoal && now > 2) {
      onFeverTime = now + feverDuration;
      if (feverImage) feverImage->SetActive(true);
      onFever = true;
      targetSwimLevel = targetSwimLevel + 1;
      BGM_FEVER::play = true;
      engine::PlayOneShot("fever_start", 0.9f);
      BGM_NORMAL::stop = true;
    }
  }
}

void textFunc::ButtonClicked() {
  // The label shows the speed before this tap, to two decimals at most.
  if (speed_text) speed_text->text = SpeedLabelText(mySpeed);
  mySpeed = mySpeed + (myMaxSpeed - mySpeed) / 5;
  if (!onFever) feverPoint = engine::WrapAdd(feverPoint, 1);
  totalClick = engine::WrapAdd(totalClick, 1);
}

void textFunc::updateScoreText() { scoreText = RacePositionText(currentScore, tempScore); }

void textFunc::updateCamera() {
  // Every map reaches its design maximum at the top level; a level past it (a fever on the top
  // level, or a script) stays there. Below the bottom the maps go on (a fever running when
  // progress is deleted ends at -1). A non-finite level counts as the bottom.
  const float top = static_cast<float>(maxSwimLevel);
  const float L = std::isfinite(currentSwimLevel) ? std::min(currentSwimLevel, top) : 0.0f;
  enemyBoxWidth = Map(L, 0, top, enemyBoxWidthMin, enemyBoxWidthMax);
  enemyBoxHeight = Map(L, 0, top, enemyBoxHeightMin, enemyBoxHeightMax);
  targetEnemyCount = engine::RoundToInt(Map(L, 0, top, static_cast<float>(enemyCountMin), static_cast<float>(enemyCountMax)));
  targetCamSize = Map(L, 0, top, camSizeMin, camSizeMax);
  targetChaPosX = Map(L, 0, top, chaPosXMin, chaPosXMax);
  targetChaScale = Map(L, 0, top, chaScaleMin, chaScaleMax);
  virusAddCount = engine::RoundToInt(Map(L, 0, top, static_cast<float>(virusAddCountMin), static_cast<float>(virusAddCountMax)));
  virusPer = engine::RoundToInt(Map(L, 0, top, static_cast<float>(virusPerMin), static_cast<float>(virusPerMax)));
  virusSpeed = Map(L, 0, top, virusSpeedMin, virusSpeedMax);
}

void textFunc::TutorialCheck() {
  if (gamePaused) return;
  if (!dead) SaveData();
  bool dicOpen = false;
  if (canvas)
    if (auto* dic = canvas->GetComponent<Dictionary>()) dicOpen = dic->DicOpen;
  if (tutorial >= 6 && !dicOpen && !onFever && !OnAds) ReleaseViruses();
  TutorialStep();
  MoveToFinalStage();
}

void textFunc::ReleaseViruses() {
  engine::Random& rnd = engine::Rand();
  const float r = rnd.Range(0.0f, 1.0f);
  if (r <= 1.0f / (static_cast<float>(virusPer) + 0.01f) && virusCount <= 5)
    virusCount = virusCount + engine::RoundToInt(rnd.Range(static_cast<float>(virusAddCount) / 5.0f,
                                                           static_cast<float>(virusAddCount)));
  if (virusCount < 1 || !virus) return;
  for (int i = 0; i < engine::RoundToInt(static_cast<float>(virusCount) / 3.0f); ++i) {
    if (rnd.Range(0.0f, 1.0f) > 0.66f) {
      scene().Copy(*virus);
      virusCount -= 1;
    }
  }
  if (virusCount >= 1 && rnd.Range(0.0f, 1.0f) > 0.66f) {
    scene().Copy(*virus);
    virusCount -= 1;
  }
}

void textFunc::SetFairyPause(bool on) {
  if (!fairy) return;
  if (auto* fm = fairy->GetComponent<fairy_movement>()) fm->fairyPause = on;
}

void textFunc::PauseGame() {
  SetFairyPause(true);
  engine::Time().timeScale = 0;
  gamePaused = true;
  if (pausePanel) pausePanel->SetActive(true);
}

void textFunc::ResumeGame() {
  SetFairyPause(false);
  engine::Time().timeScale = 1;
  gamePaused = false;
  if (pausePanel) pausePanel->SetActive(false);
}

void textFunc::ShowAd() {
  if (RewardedAdsManager::Instance) RewardedAdsManager::Instance->ShowAds(false);
}

void textFunc::BackToRace(bool revive) {
  DeleteAllVirus();
  Health::resetHealth = true;
  MagicSound::play = true;
  BGM_FEVER::stop = true;
  BGM_NORMAL::play = true;
  // A revival takes the race of the last periodic check before the death (saving stops at
  // death); a restart writes a new race.
  if (revive)
    LoadData();
  else
    DeleteSaveData();
  if (myHealth && myHealth->deadPanel) myHealth->deadPanel->SetActive(false);
  TranstitionScript::goEnd = true;
  dead = false;
  ShowRaceStyles();
}

void textFunc::ShowRaceStyles() {
  // A new or reloaded race: the cell must not keep wearing a style the race no longer has.
  if (auto* swim = scene().FindComponent<swimStore>(true)) swim->ShowLoadedStates();
}

void textFunc::Resume() {
  BackToRace(true);
  deadCount = deadCount + 1;
}

void textFunc::ReStart() {
  BackToRace(false);
  // A revive video skipped before its end leaves the ad flag up (no event comes for it); the
  // new race closes the death panel that asked for it, so nothing is showing any more, and the
  // flag would otherwise hold the viruses back for the rest of the run.
  OnAds = false;
  balloon::timer = static_cast<float>(engine::Time().frameCount + 90);
  balloon::showMsg = true;
  updateScoreText();
  PostGreeting();
  tutorial = 0;
  ButtonClicked();
}

void textFunc::ShowSwimAds() {
  if (RewardedAdsManager::Instance) RewardedAdsManager::Instance->ShowAds(true);
  DeleteAllVirus();
}

void textFunc::DeleteAllVirus() {
  for (engine::SceneObject* o : scene().FindAllByName(VirusScript::kCopyName))
    if (o->ActiveInHierarchy()) scene().Destroy(o);
}

void textFunc::TestButton() {
  DebugBtnCount = DebugBtnCount + 1;
  if (DebugBtnCount >= 10) {
    if (DebugPanel) DebugPanel->SetActive(true);
    DebugBtnCount = 0;
  }
}

void textFunc::TestButton2() {
  myPoint = engine::SatAdd(myPoint, 100000);
  DeleteAllVirus();
}

void textFunc::TestButton3() {
  engine::Prefs().SetString("dicStatue", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  DeleteSaveData();
  ShowRaceStyles();
}

void textFunc::TestButton4() {
  DebugResetCancel();
  if (DebugPanel) DebugPanel->SetActive(false);
}

void textFunc::DebugResetAsk() {
  if (DebugConfirm) DebugConfirm->SetActive(true);
}

void textFunc::DebugResetConfirm() {
  DebugResetCancel();
  TestButton3();
}

void textFunc::DebugResetCancel() {
  if (DebugConfirm) DebugConfirm->SetActive(false);
}

void textFunc::TestButton5() {
  if (AchievementsManager::Instance) AchievementsManager::Instance->ReportAchievement(achIdx);
  achIdx = achIdx + 1;
}

void textFunc::DestroyEnemy() {
  // The template stays to be copied again.
  for (auto* o : scene().FindAllWithTag("enemy"))
    if (!o->isTemplate) scene().Destroy(o);
  currentEnemyCount = 0;
}

void textFunc::OnAppPause(bool) { SaveData(); }

void textFunc::OnAppQuit() { SaveData(); }

const engine::Description textFunc::description{kTypeName, {
    // The race, one copy for the whole run; the saved part with its keys. A new race starts
    // at a fresh start position.
    engine::ClassField("mySpeed", &mySpeed),
    engine::ClassField("myAutoSpeed", &myAutoSpeed),
    engine::ClassField("myMaxSpeed", &myMaxSpeed),
    engine::ClassField("enemyBoxWidth", &enemyBoxWidth),
    engine::ClassField("enemyBoxHeight", &enemyBoxHeight),
    engine::ClassField("dropValue", &dropValue),
    engine::ClassField("virusCount", &virusCount),
    engine::ClassField("virusKill", &virusKill).Saved("virusKill"),
    engine::ClassField("deadCount", &deadCount).Saved("deadCount"),
    engine::ClassField("virusSpeed", &virusSpeed),
    engine::ClassField("targetCamSize", &targetCamSize),
    engine::ClassField("targetChaPosX", &targetChaPosX),
    engine::ClassField("targetChaScale", &targetChaScale),
    // A save during a fever keeps the fever's extra level; past the top level it is damage
    // (each kill during a fever would otherwise add a level for good).
    // A save during a fever keeps its extra level: 13 after a quit in one at the top, -1 when the
    // first style was chosen in one (it set the level to 0 before the fever ended).
    engine::ClassField("targetSwimLevel", &targetSwimLevel).Saved("targetSwimLevel").Range(-1, maxSwimLevel + 1).Whole(),
    engine::ClassField("currentSwimLevel", &currentSwimLevel),
    engine::ClassField("targetEnemyCount", &targetEnemyCount),
    engine::ClassField("currentEnemyCount", &currentEnemyCount),
    engine::ClassField("autoSpeed", &autoSpeed).Saved("autoSpeed"),
    engine::ClassField("swimAvailabe", &swimAvailabe).Saved("swimAvailable"),
    engine::ClassField("feverBonus", &feverBonus).Saved("feverBonus"),
    engine::ClassField("feverDuration", &feverDuration).Saved("feverDuration"),
    engine::ClassField("tailPowerBonus", &tailPowerBonus).Saved("tailPowerBonus"),
    engine::ClassField("swimPowerBonus", &swimPowerBonus).Saved("swimPowerBonus"),
    engine::ClassField("tutorial", &tutorial).Saved("tutorial"),
    // A position below any the game saves is damage: it would go straight to the final stage,
    // whose ending wipes the race.
    engine::ClassField("currentScore", &currentScore).Saved("currentScore").Range(lowestSavedPosition, 2147483647),
    engine::ClassField("pastScore", &pastScore),
    // A price compared as a float may take up to half a float step more than the points held
    // (at most 128 below 2^31), so the game itself can leave them a little below 0.
    engine::ClassField("myPoint", &myPoint).Saved("myPoint").Range(-128, 2147483647),
    engine::ClassField("targetT", &targetT),
    engine::ClassField("feverGoal", &feverGoal),
    engine::ClassField("feverPoint", &feverPoint),
    engine::ClassField("onFever", &onFever),
    engine::ClassField("dead", &dead),
    engine::ClassField("basicSpeed", &basicSpeed),
    // Saved beside the race: 1 while a race is saved (0 after a new game, 2 once the final
    // stage has ended it), the seconds played and the taps counted (a 32-bit count that wraps).
    engine::Pref("Scene", engine::SavedType::Int, 0).Range(0, 2),
    engine::Pref("playTime", engine::SavedType::Int, 0).Range(0, std::numeric_limits<int>::max()),
    engine::Pref("totalClick", engine::SavedType::Int, 0),
    // Scene references and settings.
    engine::Field("score_text", &textFunc::score_text),
    engine::Field("point_text", &textFunc::point_text),
    engine::Field("speed_text", &textFunc::speed_text),
    engine::Field("overpass_text", &textFunc::overpass_text),
    engine::Field("overpass_arrow", &textFunc::overpass_arrow),
    engine::Field("feverSlider", &textFunc::feverSlider),
    engine::Field("feverImage", &textFunc::feverImage),
    engine::Field("mainCha", &textFunc::mainCha),
    engine::Field("myCam", &textFunc::myCam),
    engine::Field("enemy", &textFunc::enemy),
    engine::Field("virus", &textFunc::virus),
    engine::Field("fairy", &textFunc::fairy),
    engine::Field("canvas", &textFunc::canvas),
    engine::Field("storeOpenButton", &textFunc::storeOpenButton),
    engine::Field("upgradeButton", &textFunc::upgradeButton),
    engine::Field("swimStoreOpenButton", &textFunc::swimStoreOpenButton),
    engine::Field("upgradeButton1", &textFunc::upgradeButton1),
    engine::Field("upgradeButton2", &textFunc::upgradeButton2),
    engine::Field("pausePanel", &textFunc::pausePanel),
    engine::Field("defaultBtn", &textFunc::defaultBtn),
    engine::Field("DebugPanel", &textFunc::DebugPanel),
    engine::Field("DebugConfirm", &textFunc::DebugConfirm),
    engine::Field("askForReview", &textFunc::askForReview),
    engine::Field("myHealth", &textFunc::myHealth),
    engine::Field("myPanel", &textFunc::myPanel),
    engine::Field("lang", &textFunc::lang),
    engine::Field("feverCoolTime", &textFunc::feverCoolTime).Inspected(),
    // The stage's own state, inspectable while it lives.
    engine::Inspected("virusAddCount", &textFunc::virusAddCount),
    engine::Inspected("virusPer", &textFunc::virusPer),
    engine::Inspected("loaded", &textFunc::loaded),
    engine::Inspected("tempScore", &textFunc::tempScore),
    engine::Inspected("scoreText", &textFunc::scoreText),
    engine::Inspected("DebugBtnCount", &textFunc::DebugBtnCount),
    engine::Inspected("feverCheck", &textFunc::feverCheck),
    engine::Inspected("defaultColor", &textFunc::defaultColor),
    engine::Inspected("onFeverTime", &textFunc::onFeverTime),
    engine::Inspected("totalClick", &textFunc::totalClick),
    engine::Inspected("playTime", &textFunc::playTime),
    engine::Inspected("gamePaused", &textFunc::gamePaused),
    engine::Inspected("currentFairy", &textFunc::currentFairy),
    engine::Inspected("OnAds", &textFunc::OnAds),
    engine::Inspected("achIdx", &textFunc::achIdx),
    // Handlers: buttons, the pause, death and ad panels, and the hidden debug panel.
    engine::Bind("ButtonClicked", &textFunc::ButtonClicked),
    engine::Bind("SaveData", &textFunc::SaveData),
    engine::Bind("LoadData", &textFunc::LoadData),
    engine::Bind("DeleteSaveData", &textFunc::DeleteSaveData),
    engine::Bind("DestroyEnemy", &textFunc::DestroyEnemy),
    engine::Bind("PauseGame", &textFunc::PauseGame),
    engine::Bind("ResumeGame", &textFunc::ResumeGame),
    engine::Bind("ShowAd", &textFunc::ShowAd),
    engine::Bind("Resume", &textFunc::Resume),
    engine::Bind("ReStart", &textFunc::ReStart),
    engine::Bind("ShowSwimAds", &textFunc::ShowSwimAds),
    engine::Bind("DeleteAllVirus", &textFunc::DeleteAllVirus),
    engine::Bind("TestButton", &textFunc::TestButton),
    engine::Bind("TestButton2", &textFunc::TestButton2),
    engine::Bind("TestButton3", &textFunc::TestButton3),
    engine::Bind("TestButton4", &textFunc::TestButton4),
    engine::Bind("TestButton5", &textFunc::TestButton5),
    engine::Bind("DebugResetAsk", &textFunc::DebugResetAsk),
    engine::Bind("DebugResetConfirm", &textFunc::DebugResetConfirm),
    engine::Bind("DebugResetCancel", &textFunc::DebugResetCancel),
}};

}  // namespace game
