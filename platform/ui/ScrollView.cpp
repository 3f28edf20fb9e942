#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

namespace engine {

float ScrollView::MaxOffset() const {
  if (!content || !HasObject()) return 0;
  return std::max(0.0f, content->rect.y + content->rect.h - object().rect.h);
}

void ScrollView::ScrollBy(float dy) { offset = std::clamp(offset + dy, 0.0f, MaxOffset()); }

}  // namespace engine
