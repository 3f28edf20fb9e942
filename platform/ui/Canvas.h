#pragma once
#include "platform/engine/Component.h"

namespace engine {

// Root of a UI tree. Its enabled flag shows or hides everything below it. The object's rect
// is the whole reference canvas unless set otherwise.
class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;  // canvases are drawn in this order, lowest first
  bool behindWorld = false;  // drawn before the world sprites (backdrops)
};

}  // namespace engine
