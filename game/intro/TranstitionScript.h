#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

// The scene transition every scene carries: on request it covers the view ("end"), waits
// 1.2 s of game time and loads the scene named `sceneName`; on `goEnd` it only uncovers the
// view ("start").
class TranstitionScript : public engine::Component {
  ENGINE_COMPONENT(TranstitionScript)
 public:
  // Requests, raised by any component and served here in the next frame step.
  static inline bool sceneChange = false;
  static inline bool goEnd = false;

  // Game time between covering the view and loading the next scene.
  static constexpr double kCoverSeconds = 1.2;

  engine::Animator* transitionAnim = nullptr;
  std::string sceneName;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void LoadSceneSequence();
  bool reportedMissing_ = false;
};

}  // namespace game
