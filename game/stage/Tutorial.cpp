// The guided tutorial, the trivia unlocks and the move to the final stage: the parts of the
// periodic check that follow the player's progress.
#include "game/actors/balloon.h"
#include "game/intro/TranstitionScript.h"
#include "game/services/AchievementsManager.h"
#include "game/stage/textFunc.h"
#include "game/stores/Dictionary.h"
#include "game/stores/Panel.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace game {

namespace {
constexpr int kFinalStagePosition = 20000;
constexpr int kFirstSwimPrice = 540;  // the first level of swim style 0

int At(const std::vector<int>& v, size_t i) { return i < v.size() ? v[i] : 0; }

engine::Image* ImageOf(engine::SceneObject* o) { return o ? o->GetComponent<engine::Image>() : nullptr; }
void Paint(engine::SceneObject* o, const engine::Color& c) {
  if (auto* img = ImageOf(o)) img->color = c;
}
// Whether the tail power line's next level costs more than the points held; from level 5 on
// the tutorial moves on however rich the player is.
bool TailPowerUnaffordable(int points) {
  const int level = At(store::storeStatue, 3);
  if (level >= 5) return true;
  if (level < 0 || static_cast<size_t>(level) >= store::tailPowerValue.size()) return false;
  return store::tailPowerValue[level][1] > static_cast<float>(points);
}
}  // namespace

void textFunc::TutorialStep() {
  auto say = [](const char* key) {
    balloon::Compose([key] { return engine::Locale().GetLocalizedString(key); });
    balloon::showMsg = true;
  };
  auto takeDefaultColor = [this] {
    if (auto* img = ImageOf(defaultBtn)) defaultColor = img->color;
  };
  switch (tutorial) {
    case 2:
      if (!TailPowerUnaffordable(myPoint)) return;
      say("STRING_010");
      Paint(storeOpenButton, defaultColor);
      Paint(upgradeButton, defaultColor);
      feverCheck = false;
      break;
    case 3:
      if (!feverCheck) return;
      say("STRING_011");
      takeDefaultColor();
      Paint(swimStoreOpenButton, highlightYellow);
      Paint(upgradeButton1, highlightYellow);
      myPoint = kFirstSwimPrice;
      break;
    case 4:
      if (At(swimStore::storeStatue, 0) < 2) return;
      say("STRING_012");
      takeDefaultColor();
      Paint(swimStoreOpenButton, defaultColor);
      Paint(upgradeButton1, defaultColor);
      feverCheck = false;
      break;
    case 5:
      if (!feverCheck) return;
      say("STRING_013");
      if (virus) {
        scene().Copy(*virus);
        scene().Copy(*virus);
      }
      feverCheck = false;
      break;
    case 6:
      if (virusKill < 2) return;
      say("STRING_014");
      feverCheck = false;
      break;
    case 7:
      if (!feverCheck) return;
      say("STRING_015");
      Paint(upgradeButton2, highlightYellow);
      Paint(storeOpenButton, highlightYellow);
      break;
    case 8:
      if (At(store::storeStatue, 4) < 1 || !feverCheck) return;
      takeDefaultColor();
      Paint(upgradeButton2, defaultColor);
      Paint(storeOpenButton, defaultColor);
      say("STRING_016");
      feverCheck = false;
      break;
    case 9:
      if (!feverCheck) return;
      say("STRING_017");
      break;
    default:
      return;
  }
  tutorial = tutorial + 1;
}

void textFunc::MoveToFinalStage() {
  if (currentScore > kFinalStagePosition) return;
  SaveData();
  DestroyEnemy();
  SaveData();
  TranstitionScript::sceneChange = true;
  // Nothing is saved any more while this stage waits to be replaced.
  loaded = false;
}

void textFunc::DicCheck() {
  const auto& up = store::storeStatue;
  const int lastBonusRow = static_cast<int>(store::feverBonusValue.size()) - 1;
  const bool unlocked[] = {
      tutorial == 10,
      engine::Time().fixedTime >= 300,
      At(swimStore::storeStatue, 5) >= 2,
      At(up, 3) >= 15,
      currentScore <= 300000000,
      At(up, 1) == lastBonusRow,
      At(up, 3) >= 50,
      deadCount >= 1,
      currentScore <= 200000000,
      engine::Prefs().GetInt("Ending") == 2,
      At(up, 4) >= 3,
  };
  for (int i = 0; i < static_cast<int>(std::size(unlocked)); ++i) {
    if (static_cast<size_t>(i) >= Dictionary::dicStatue.size() || Dictionary::dicStatue[i] != 0 || !unlocked[i])
      continue;
    Dictionary::dicStatue[i] = 1;
    if (myPanel) myPanel->SetAnim(i);
    if (AchievementsManager::Instance) AchievementsManager::Instance->ReportAchievement(i);
  }
}

}  // namespace game
