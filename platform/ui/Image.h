#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {

// A sprite (or a plain colour when `sprite` is empty) filling its object's rect.
class Image : public Component {
  ENGINE_COMPONENT(Image)
 public:
  std::string sprite;
  Color color{};
  bool preserveAspect = false;
  // Catches pointer presses, so that buttons and the field behind it are not pressed.
  bool blocksRaycasts = false;
};

}  // namespace engine
