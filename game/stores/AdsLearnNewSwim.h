#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
}

namespace game {

class swimStore;
class textFunc;

// The ad offer panel: shows a hidden swim style (its picture, name, description and speed)
// and offers it for a rewarded ad. A watched ad reveals the style with its first level bought.
class AdsLearnNewSwim : public engine::Component {
  ENGINE_COMPONENT(AdsLearnNewSwim)
 public:
  swimStore* swim = nullptr;
  game::textFunc* textFunc = nullptr;
  // Carries an animation controller with the int parameter "state" (style i shows as i + 1).
  engine::SceneObject* Img = nullptr;
  engine::SceneObject* Title = nullptr;
  engine::SceneObject* Description = nullptr;
  engine::SceneObject* Speed = nullptr;
  int currentIdx = 0;

  void LoadInfo(int i);
  void WatchAds();
  void ExitAdsPanel();
  void AdsWatched();
  std::string SwimSpeed() const;

  void OnFirstFrame() override;
};

}  // namespace game
