#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Paintable.h"

namespace engine {

// A sprite (or a plain colour when `sprite` is empty) filling its object's rect.
class Image : public Component, public Paintable {
  ENGINE_COMPONENT(Image)
 public:
  Color* PaintColor() override { return &color; }
  std::string* PaintSprite() override { return &sprite; }
  int paintRank() const override { return 1; }
  std::string sprite;
  Color color{};
  bool preserveAspect = false;
  // Catches pointer presses, so that buttons and the field behind it are not pressed.
  bool blocksRaycasts = false;
};

}  // namespace engine
