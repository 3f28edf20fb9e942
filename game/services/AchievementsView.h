#pragma once
#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
}

namespace game {

// The game's own achievements view for platforms whose game services have none (the desktop):
// the eleven trivia achievements with their names, pictures and whether each is done. While
// it is in a scene, the local game services open it for ShowAchievements; closing it tells
// the service the view closed.
class AchievementsView : public engine::Component {
  ENGINE_COMPONENT(AchievementsView)
 public:
  static constexpr int kCount = 11;  // achievements_0 .. achievements_10

  engine::SceneObject* panel = nullptr;              // shown while the view is open
  std::vector<engine::SceneObject*> rows;            // one per achievement, in order

  // Fills the rows from the service's progress and shows the panel.
  void Open(std::function<void()> closed);
  void Close();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fill();
  std::function<void()> closed_;
};

}  // namespace game
