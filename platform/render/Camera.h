#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// Orthographic camera: orthographicSize is half the visible height in world units, and the
// view is centred on the object's position.
class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  void VisitFields(FieldVisitor& v) override;
  float orthographicSize = 5;
  Color background{0, 0, 0, 1};
};

}  // namespace engine
