#pragma once
#include "platform/engine/Component.h"

namespace game {

// Lets a UI block scroll by its transform: the final stage moves the credits up along y in
// canvas units, and the block's rect follows (canvas y grows downwards).
class CreditsRoll : public engine::Component {
  ENGINE_COMPONENT(CreditsRoll)
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  float startY_ = 0, startRectY_ = 0;
};

}  // namespace game
