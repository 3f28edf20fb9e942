#include "platform/ui/Layout.h"

#include <algorithm>

#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"

namespace engine {

const Description VerticalLayout::description{kTypeName, {
    Field("paddingLeft", &VerticalLayout::paddingLeft),
    Field("paddingRight", &VerticalLayout::paddingRight),
    Field("paddingTop", &VerticalLayout::paddingTop),
    Field("paddingBottom", &VerticalLayout::paddingBottom),
    Field("spacing", &VerticalLayout::spacing),
    Field("childHeight", &VerticalLayout::childHeight),
    Field("fitContent", &VerticalLayout::fitContent),
}};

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

const Description GridLayout::description{kTypeName, {
    Field("cellSize", &GridLayout::cellSize),
    Field("spacing", &GridLayout::spacing),
    Field("paddingLeft", &GridLayout::paddingLeft),
    Field("paddingTop", &GridLayout::paddingTop),
    Field("paddingBottom", &GridLayout::paddingBottom),
    Field("columns", &GridLayout::columns),
    Field("fitContent", &GridLayout::fitContent),
}};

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
