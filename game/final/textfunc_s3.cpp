#include "game/final/textfunc_s3.h"

#include <cstdint>

#include "game/actors/balloon.h"
#include "game/actors/maincha_s3.h"
#include "game/intro/TranstitionScript.h"
#include "game/stage/RaceText.h"
#include "game/stage/textFunc.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace game {

const char* const textfunc_s3::kCongratulation =
    "\xEB\xAA\xA8\xEB\x93\xA0 \xEC\x8A\xA4\xED\x85\x8C\xEC\x9D\xB4\xEC\xA7\x80\xEB\xA5\xBC "
    "\xED\x81\xB4\xEB\xA6\xAC\xEC\x96\xB4 \xED\x95\x9C \xEA\xB1\xB8 "
    "\xEC\xB6\x95\xED\x95\x98\xED\x95\xB4! \n \xEC\xA7\x80\xEA\xB8\x88\xEA\xB9\x8C\xEC\xA7\x80 "
    "\xEB\xAA\xA8\xEC\x9D\x80 \xEC\x9E\xA1\xED\x95\x99\xEC\x82\xAC\xEC\xA0\x84\xEC\x9D\x84 "
    "\xED\x99\x95\xEC\x9D\xB8\xED\x95\xB4\xEB\xB3\xBC\xEA\xB9\x8C?";

namespace {
constexpr engine::Color kRateBlue{0, 0, 1, 1};
constexpr engine::Color kRateRed{1, 0, 0, 1};

void SetText(engine::TextLabel* l, const std::string& s) {
  if (l) l->text = s;
}
}  // namespace

float textfunc_s3::Map(float s, float a1, float a2, float b1, float b2) { return engine::Map(s, a1, a2, b1, b2); }

std::string textfunc_s3::Localized(const char* key) const { return engine::Locale().GetLocalizedString(key); }

std::string textfunc_s3::PlayTimeText(int p) { return game::PlayTimeText(p); }

void textfunc_s3::OnFirstFrame() {
  engine::Preferences& prefs = engine::Prefs();
  // A second ending in the same run plays in full: an ending left finished starts over
  // instead of resetting the new race at once.
  if (endingStage == 8) description.ResetClassFields();
  // The music a little lower; the credits and the egg wait for their moment.
  if (bgm) bgm->SetVolume(0.6f);
  if (creditBG) creditBG->SetActive(false);
  if (egg) egg->SetActive(false);
  // The statistics of the finished race.
  SetText(playTimeText, PlayTimeText(prefs.GetInt("playTime")));
  SetText(totalClickText, FigureText(int64_t{prefs.GetInt("totalClick")}));
  SetText(killText, FigureText(int64_t{prefs.GetInt("virusKill")}));
  SetText(rebornText, FigureText(int64_t{prefs.GetInt("deadCount")}));
  // The black cover starts clear.
  if (blackCanvas)
    if (auto* img = blackCanvas->GetComponent<engine::Image>()) img->color = {0, 0, 0, 0};
  engine::Time().targetFrameRate = 60;
  // About a second in, the balloon cheers the sprint on: what the main stage posted last
  // (its position, its tips) would be stale here.
  balloon::timer = static_cast<float>(engine::Time().frameCount + 60);
  balloon::msg = Localized("FinalSprint");
  balloon::showMsg = true;
  // The sprint's first position, and the first rate reading measures from it (from 0 it
  // would read as the whole position lost).
  if (endingStage == 0) currentScore = engine::RoundToInt(Map(currentSwimLevel, 1, 12, 10000, 200));
  pastScore = currentScore;
  // Fills the labels; counts as a tap.
  updateScoreText();
  ButtonClicked();
}

void textfunc_s3::OnFrame() {
  EndingStep();
  const engine::FrameClock& clock = engine::Time();
  // View and crowd follow the swim level at once (the target level is never reached).
  if (targetSwimLevel != currentSwimLevel) {
    updateCamera();
    if (myCam) myCam->orthographicSize = targetCamSize;
    if (mainCha) mainCha->SetPosition({targetChaPosX, mainCha->position().y, 0});
    if (currentEnemyCount < targetEnemyCount && enemy) {
      for (int i = currentEnemyCount; i < targetEnemyCount; ++i) scene().Copy(*enemy);
      currentEnemyCount = targetEnemyCount;
    }
  }
  // Labels.
  updateScoreText();
  SetText(score_text, PositionPlateText(currentScore, scoreText));
  // Speed decay.
  if (mySpeed > 0) mySpeed = mySpeed * (dropValue * (1 - clock.deltaTime));
  // Overtaking rate, every 30 frames.
  if (clock.frameCount >= targetT) {
    targetT = static_cast<int>(clock.frameCount + 30);
    int32_t d = engine::WrapSub(currentScore, pastScore);
    if (d <= 0) {
      if (overpass_text) overpass_text->color = kRateBlue;
      tempScore = static_cast<int32_t>(static_cast<uint32_t>(engine::WrapSub(pastScore, currentScore)) * 2u);
      SetText(overpass_text, "\xE2\x96\xB2 " + engine::IntText(tempScore));
    } else {
      if (overpass_text) overpass_text->color = kRateRed;
      tempScore = static_cast<int32_t>(static_cast<uint32_t>(d) * 2u);
      SetText(overpass_text, "\xE2\x96\xBC " + engine::IntText(tempScore));
    }
    pastScore = currentScore;
  }
  // Speed limits (no fever runs here).
  float b = (basicSpeed + tailPowerBonus) * swimPowerBonus;
  myMaxSpeed = b;
  myAutoSpeed = autoSpeed;
}

void textfunc_s3::EndingStep() {
  const float dt = engine::Time().deltaTime;
  float& L = currentSwimLevel;
  auto eggX = [this] { return egg ? egg->position().x : 0.0f; };
  auto moveEgg = [this](float dx) {
    if (egg) egg->Translate({dx, 0, 0});
  };
  switch (endingStage) {
    case 0:  // the closing sprint: the position counts down with the level
      L += 0.47f * dt;
      currentScore = engine::RoundToInt(Map(L, 1, 12, 10000, 200));
      if (L >= 12) endingStage = 1;
      break;
    case 1:  // the slow-down to first place
      currentScore = L >= 3.5f ? engine::RoundToInt(Map(L, 12, 3.5f, 200, 1)) : 1;
      L -= 0.5f * dt;
      if (L <= 3) {
        endingStage = 2;
        if (egg) egg->SetActive(true);
      }
      break;
    case 2:  // the egg slides in
      L += 0.4f * dt;
      moveEgg(-0.75f * dt);
      if (eggX() <= 3.5f) {
        SetEggSprite(1);
        SetAnimSpeed(0.2f);
        endingStage = 3;
      }
      break;
    case 3: {
      SetMusicVolume(Map(eggX(), 3.5f, 0.51f, 0.6f, 1.0f));
      moveEgg(-0.4f * dt);
      if (eggX() <= 2.1f) {
        SetEggSprite(2);
        SetAnimSpeed(0.14f);
        endingStage = 4;
      }
      break;
    }
    case 4:
      SetMusicVolume(Map(eggX(), 3.5f, 0.51f, 0.6f, 1.0f));
      L -= 0.2f * dt;
      moveEgg(-0.2f * dt);
      if (eggX() <= 1.1f) {
        SetEggSprite(3);
        endingStage = 5;
        SetAnimSpeed(0.06f);
      }
      break;
    case 5:
      SetMusicVolume(Map(eggX(), 3.5f, 0.51f, 0.6f, 1.0f));
      L -= 0.1f * dt;
      moveEgg(-0.1f * dt);
      if (static_cast<double>(eggX()) <= 0.51) {
        SetEggSprite(4);
        endingStage = 6;
        SetAnimSpeed(0);
        // The cell has reached the egg: the one moment of the game that earns a fanfare.
        engine::PlayOneShot("fanfare", 0.9f);
      }
      break;
    case 6:  // a pause
      endingCount += 0.1f * dt;
      if (endingCount >= 0.378f) endingStage = 7;
      break;
    case 7: {  // the credits roll; the music and the screen fade over their last 1000 units
      if (creditBG) creditBG->SetActive(true);
      if (creditText && endingCount >= 0.5f) creditText->Translate({0, 200 * dt, 0});
      endingCount += 0.1f * dt;
      float y = creditText ? creditText->position().y : 0;
      if (y > 5000) {
        SetMusicVolume((y - 5000) / (-1000) + 1);
        if (blackCanvas)
          if (auto* img = blackCanvas->GetComponent<engine::Image>()) img->color = {0, 0, 0, (y - 5000) / 1000};
      }
      if (y > 6000) endingStage = 8;
      break;
    }
    case 8:  // repeated every frame until the transition replaces the scene
      ResetForNextRace();
      break;
    default:
      break;
  }
}

void textfunc_s3::ResetForNextRace() {
  engine::Preferences& prefs = engine::Prefs();
  const std::string dic = prefs.GetString("dicStatue");
  const std::string language = prefs.GetString("language");
  balloon::showMsg = false;
  balloon::msg = kCongratulation;
  // Everything below reaches the store in the one transaction of Save(): a stop at any moment
  // leaves either the finished race or exactly these five keys, never a store without the
  // collection.
  prefs.DeleteAll();
  prefs.SetString("dicStatue", dic);
  prefs.SetString("language", language);
  prefs.SetInt("Ending", 1);
  prefs.SetInt("Scene", 2);
  prefs.SetString("endingJustFinished", "true");
  prefs.Save();
  // Asked once: a request raised again in the frame the next scene loads would outlive this
  // scene, and the main stage's transition would bring the final stage straight back.
  if (!nextSceneRequested) TranstitionScript::sceneChange = true;
  nextSceneRequested = true;
}

void textfunc_s3::SetEggSprite(size_t i) {
  if (!egg || i >= eggImg.size()) return;
  if (auto* sd = egg->GetComponent<engine::SpriteDisplay>()) sd->sprite = eggImg[i];
}

void textfunc_s3::SetAnimSpeed(float s) {
  if (maincharacter && maincharacter->cha_animation) maincharacter->cha_animation->speed = s;
}

void textfunc_s3::SetMusicVolume(float v) {
  if (bgm) bgm->SetVolume(v);
}

void textfunc_s3::ButtonClicked() {
  // Taps only move the speed label here; the race runs by time.
  SetText(speed_text, SpeedLabelText(mySpeed));
  mySpeed = mySpeed + (myMaxSpeed - mySpeed) / 5;
  if (!onFever) feverPoint = engine::WrapAdd(feverPoint, 1);
}

void textfunc_s3::TestButton() {
  myPoint = engine::SatAdd(myPoint, 1000);
  engine::Log::Debug(textFunc::SetString(store::storeStatue));
  engine::Log::Debug(textFunc::SetString(swimStore::storeStatue));
}

void textfunc_s3::updateScoreText() { scoreText = RacePositionText(currentScore, tempScore); }

void textfunc_s3::updateCamera() {
  const float L = currentSwimLevel;
  const float top = static_cast<float>(textFunc::maxSwimLevel);
  enemyBoxWidth = Map(L, 0, top, textFunc::enemyBoxWidthMin, textFunc::enemyBoxWidthMax);
  enemyBoxHeight = Map(L, 0, top, textFunc::enemyBoxHeightMin, textFunc::enemyBoxHeightMax);
  targetEnemyCount = engine::RoundToInt(Map(L, 0, top, static_cast<float>(enemyCountMin), static_cast<float>(enemyCountMax)));
  targetCamSize = Map(L, 0, top, textFunc::camSizeMin, textFunc::camSizeMax);
  targetChaPosX = Map(L, 0, top, textFunc::chaPosXMin, textFunc::chaPosXMax);
}

const engine::Description textfunc_s3::description{kTypeName, {
    engine::ClassField("endingStage", &endingStage),
    engine::ClassField("currentSwimLevel", &currentSwimLevel),
    engine::ClassField("targetSwimLevel", &targetSwimLevel),
    engine::ClassField("currentScore", &currentScore),
    engine::ClassField("pastScore", &pastScore),
    engine::ClassField("targetT", &targetT),
    engine::ClassField("enemyBoxWidth", &enemyBoxWidth),
    engine::ClassField("enemyBoxHeight", &enemyBoxHeight),
    engine::ClassField("targetEnemyCount", &targetEnemyCount),
    engine::ClassField("currentEnemyCount", &currentEnemyCount),
    engine::ClassField("mySpeed", &mySpeed),
    engine::ClassField("myMaxSpeed", &myMaxSpeed),
    engine::ClassField("dropValue", &dropValue),
    engine::ClassField("basicSpeed", &basicSpeed),
    engine::ClassField("tailPowerBonus", &tailPowerBonus),
    engine::ClassField("swimPowerBonus", &swimPowerBonus),
    engine::ClassField("myAutoSpeed", &myAutoSpeed),
    engine::ClassField("autoSpeed", &autoSpeed),
    engine::ClassField("feverBonus", &feverBonus),
    engine::ClassField("onFever", &onFever),
    engine::ClassField("feverPoint", &feverPoint),
    engine::ClassField("myPoint", &myPoint),
    // The ending's marks for the next start: 1 when it has ended the race (the main stage
    // starts a new one and sets 2), and the greeting still to show.
    engine::Pref("Ending", engine::SavedType::Int, 0).Range(0, 2),
    engine::Pref("endingJustFinished", engine::SavedType::Text, std::string()),
    engine::Field("score_text", &textfunc_s3::score_text),
    engine::Field("speed_text", &textfunc_s3::speed_text),
    engine::Field("overpass_text", &textfunc_s3::overpass_text),
    engine::Field("playTimeText", &textfunc_s3::playTimeText),
    engine::Field("totalClickText", &textfunc_s3::totalClickText),
    engine::Field("killText", &textfunc_s3::killText),
    engine::Field("rebornText", &textfunc_s3::rebornText),
    engine::Field("mainCha", &textfunc_s3::mainCha),
    engine::Field("myCam", &textfunc_s3::myCam),
    engine::Field("enemy", &textfunc_s3::enemy),
    engine::Field("egg", &textfunc_s3::egg),
    engine::AssetField("eggImg", &textfunc_s3::eggImg, engine::AssetKind::Sprite),
    engine::Field("creditBG", &textfunc_s3::creditBG),
    engine::Field("creditText", &textfunc_s3::creditText),
    engine::Field("blackCanvas", &textfunc_s3::blackCanvas),
    engine::Field("bgm", &textfunc_s3::bgm),
    engine::Field("maincharacter", &textfunc_s3::maincharacter),
    engine::Inspected("targetCamSize", &textfunc_s3::targetCamSize),
    engine::Inspected("targetChaPosX", &textfunc_s3::targetChaPosX),
    engine::Inspected("endingCount", &textfunc_s3::endingCount),
    engine::Inspected("scoreText", &textfunc_s3::scoreText),
    engine::Inspected("tempScore", &textfunc_s3::tempScore),
    engine::Inspected("nextSceneRequested", &textfunc_s3::nextSceneRequested),
    engine::Bind("ButtonClicked", &textfunc_s3::ButtonClicked),
    engine::Bind("TestButton", &textfunc_s3::TestButton),
}};

}  // namespace game
