#include "game/scenes/GameScenes.h"


#include "game/actors/Health.h"
#include "game/actors/MAINCHARACTER.h"
#include "game/actors/VirusScript.h"
#include "game/actors/balloon.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_2.h"
#include "game/actors/maincha_s3.h"
#include "game/final/CreditsRoll.h"
#include "game/final/textfunc_s3.h"
#include "game/services/AchievementsManager.h"
#include "game/services/AchievementsView.h"
#include "game/services/ATT.h"
#include "game/services/BreakCard.h"
#include "game/services/AskForReview.h"
#include "game/actors/fairy_movement.h"
#include "game/intro/FontChanger.h"
#include "game/intro/IntroComponents.h"
#include "game/intro/LocalizeString.h"
#include "game/intro/Music.h"
#include "game/intro/ScreenCapture2.h"
#include "game/services/RewardedAdsManager.h"
#include "game/settings/settingsPanel.h"
#include "game/stage/tapFeedback.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"
#include "game/stores/AdsLearnNewSwim.h"
#include "game/stores/DicImage.h"
#include "game/stores/Dictionary.h"
#include "game/stores/Panel.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/StateRegistry.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"

namespace game {

namespace {

void BuildMainScene(engine::Scene& s, bool debugTools) {
  engine::SceneFiles::Build(s, engine::SceneFiles::SceneDir() + "/main.json");
  // The debug panel stays in the scene (its handlers serve scripts), but only a developer's
  // launch wires the corner that opens it.
  if (!debugTools)
    if (auto* corner = s.Find("debugButton", true)) corner->SetActive(false);
}

}  // namespace

void RegisterComponentTypes() {
  engine::SceneFiles::DefineColor("highlightYellow", textFunc::highlightYellow);
  engine::SceneFiles::DefineColor("videoOfferColor", swimStore::videoOfferColor);
  engine::RegisterRenderComponents();
  engine::RegisterUiComponents();
  engine::RegisterAudioComponents();
  using engine::ComponentTypes;
  ComponentTypes::Register<textFunc>();
  ComponentTypes::Register<store>();
  ComponentTypes::Register<settingsPanel>();
  ComponentTypes::Register<tapFeedback>();
  ComponentTypes::Register<swimStore>();
  ComponentTypes::Register<Dictionary>();
  ComponentTypes::Register<DicImage>();
  // "game.Panel": the unlock card, not the engine's panel-stack "Panel".
  ComponentTypes::Register<Panel>();
  ComponentTypes::Register<AchievementsManager>();
  ComponentTypes::Register<balloon>();
  ComponentTypes::Register<MAINCHARACTER>();
  ComponentTypes::Register<enemy>();
  ComponentTypes::Register<fairy_movement>();
  ComponentTypes::Register<heartMovement>();
  ComponentTypes::Register<MovingUFO>();
  ComponentTypes::Register<Health>();
  ComponentTypes::Register<BGM_NORMAL>();
  ComponentTypes::Register<BGM_FEVER>();
  ComponentTypes::Register<MagicSound>();
  ComponentTypes::Register<ScreenCapture2>();
  ComponentTypes::Register<LocalizeString>();
  ComponentTypes::Register<VirusScript>();
  ComponentTypes::Register<AdsLearnNewSwim>();
  ComponentTypes::Register<RewardedAdsManager>();
  ComponentTypes::Register<textfunc_s3>();
  ComponentTypes::Register<enemy_2>();
  ComponentTypes::Register<maincha_s3>();
  ComponentTypes::Register<CreditsRoll>();
  ComponentTypes::Register<AskForReview>();
  ComponentTypes::Register<ATT>();
  ComponentTypes::Register<AchievementsView>();
  ComponentTypes::Register<BreakCard>();
}

void RegisterGameScenes(engine::Engine& engine, bool debugTools) {
  RegisterClassFields(engine::State());
  RegisterComponentTypes();
  RegisterIntroComponentTypes();
  engine.beforeStep = FollowStoredLanguage;
  engine.RegisterScene("empty", [](engine::Scene&) {});
  engine.RegisterScene("main", [debugTools](engine::Scene& s) { BuildMainScene(s, debugTools); });
  engine.RegisterScene("intro", [](engine::Scene& s) {
    engine::SceneFiles::Build(s, engine::SceneFiles::SceneDir() + "/intro.json");
  });
  engine.RegisterScene(kFinalSceneName, [](engine::Scene& s) {
    engine::SceneFiles::Build(s, engine::SceneFiles::SceneDir() + "/final.json");
  });
}

std::string StartSceneName() { return "intro"; }

}  // namespace game
