#pragma once
#include "platform/engine/Component.h"

namespace engine {

// Clips its children to its rect and scrolls them vertically. `content` (a child object) is
// moved by the scroll offset; drag and the mouse wheel scroll it.
class SceneObject;
class ScrollView : public Component {
  ENGINE_COMPONENT(ScrollView)
 public:
  SceneObject* content = nullptr;
  float offset = 0;  // canvas units scrolled down, 0..MaxOffset()
  float MaxOffset() const;
  void ScrollBy(float dy);
};

}  // namespace engine
