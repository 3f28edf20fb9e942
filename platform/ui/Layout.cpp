#include "platform/ui/Layout.h"

#include <algorithm>

#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void VerticalLayout::VisitFields(FieldVisitor& v) {
  v.Field("paddingLeft", paddingLeft);
  v.Field("paddingRight", paddingRight);
  v.Field("paddingTop", paddingTop);
  v.Field("paddingBottom", paddingBottom);
  v.Field("spacing", spacing);
  v.Field("childHeight", childHeight);
  v.Field("fitContent", fitContent);
}

void VerticalLayout::Arrange() {
  SceneObject& o = object();
  float y = paddingTop;
  bool any = false;
  for (SceneObject* ch : o.children()) {
    if (!ch->activeSelf() || ch->destroyed()) continue;
    if (any) y += spacing;
    const float h = childHeight > 0 ? childHeight : ch->rect.h;
    ch->rect = {paddingLeft, y, std::max(0.0f, o.rect.w - paddingLeft - paddingRight), h};
    y += h;
    any = true;
  }
  if (fitContent) o.rect.h = y + paddingBottom;
}

void GridLayout::VisitFields(FieldVisitor& v) {
  v.Field("cellSize", cellSize);
  v.Field("spacing", spacing);
  v.Field("paddingLeft", paddingLeft);
  v.Field("paddingTop", paddingTop);
  v.Field("paddingBottom", paddingBottom);
  v.Field("columns", columns);
  v.Field("fitContent", fitContent);
}

void GridLayout::Arrange() {
  SceneObject& o = object();
  int cols = columns;
  if (cols <= 0) {
    const float room = o.rect.w - paddingLeft + spacing.x;
    cols = std::max(1, static_cast<int>(room / (cellSize.x + spacing.x)));
  }
  int i = 0;
  for (SceneObject* ch : o.children()) {
    if (!ch->activeSelf() || ch->destroyed()) continue;
    const int col = i % cols, row = i / cols;
    ch->rect = {paddingLeft + col * (cellSize.x + spacing.x), paddingTop + row * (cellSize.y + spacing.y), cellSize.x,
                cellSize.y};
    ++i;
  }
  if (fitContent) {
    const int rows = (i + cols - 1) / cols;
    o.rect.h = paddingTop + rows * cellSize.y + std::max(0, rows - 1) * spacing.y + paddingBottom;
  }
}

}  // namespace engine
