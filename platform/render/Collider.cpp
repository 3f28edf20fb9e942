#include "platform/render/Collider.h"

#include <cmath>

#include "platform/engine/SceneObject.h"

namespace engine {

bool Collider::Hit(float wx, float wy) const {
  if (!ActiveAndEnabled()) return false;
  Vec3 p = object().position();
  Vec3 s = object().lossyScale();
  float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
  float dx = wx - (p.x + offset.x * s.x), dy = wy - (p.y + offset.y * s.y);
  return dx * dx + dy * dy <= r * r;
}

}  // namespace engine
