#pragma once
#include "platform/engine/Component.h"

namespace game {

// Signs the player in to the platform's game services and reports the trivia achievements
// ("achievements_" + entry) as complete.
class AchievementsManager : public engine::Component {
  ENGINE_COMPONENT(AchievementsManager)
 public:
  // The last one created; cleared when it goes with its scene.
  static inline AchievementsManager* Instance = nullptr;

  void ReportAchievement(int idx);
  void ShowAchievements();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  int subscription_ = -1;
};

}  // namespace game
