#pragma once
#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {

// Tap area of a world object: a circle of `radius` world units (times the object's scale)
// around its position. A tap inside calls OnTap() on every component of the object.
class Collider : public Component {
  ENGINE_COMPONENT(Collider)
 public:
  float radius = 0.5f;
  Vec2 offset{};
  bool Hit(float wx, float wy) const;
};

}  // namespace engine
