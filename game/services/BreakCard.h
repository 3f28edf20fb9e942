#pragma once
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/services/BreakCardAds.h"

namespace engine {
class Engine;
class Scene;
class SceneObject;
class TextLabel;
}  // namespace engine

namespace game {

// The desktop's rewarded video on screen: a full-screen card over the game with a bobbing
// swimmer, a trivia teaser and a countdown in real time (it runs while the game is paused).
// At zero it reports the reward and closes; its close button ends it without reward.
class BreakCard : public engine::Component {
  ENGINE_COMPONENT(BreakCard)
 public:
  // Puts up the card (prefabs/break_card.json) in `scene`, between frames, for the provider's
  // request.
  static BreakCard* Open(engine::Scene& scene, const engine::BreakCardAds::Card& card);

  int framesLeft = 0;
  int closeInFrames = 0;  // > 0: a scripted early close
  engine::TextLabel* countdown = nullptr;
  engine::TextLabel* teaser = nullptr;  // one of the teasers, in turn
  engine::SceneObject* swimmer = nullptr;

  void Close();
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void End(bool rewarded);
  std::function<void(bool rewarded)> report_;  // the provider's, told once
  bool ended_ = false;
  int frame_ = 0;
};

// Makes the break card the engine's rewarded-video service; enabled false is "no video".
engine::BreakCardAds& InstallBreakCardAds(engine::Engine& e, bool enabled, int countdownFrames);

}  // namespace game
