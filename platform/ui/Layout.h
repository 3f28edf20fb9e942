#pragma once
#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {

// Arranges the active children of its object top to bottom: each child spans the width
// between the paddings and keeps its own height unless childHeight is set. With fitContent
// the object's own rect grows or shrinks to hold them (a ScrollView's content sizes so).
class VerticalLayout : public Component {
  ENGINE_COMPONENT(VerticalLayout)
 public:
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float spacing = 0;
  float childHeight = 0;  // 0 = each child's own height
  bool fitContent = true;

  void Arrange();
  void OnCreate() override { Arrange(); }
  void OnFrame() override { Arrange(); }
};

// Arranges the active children of its object in rows of `columns` cells (as many as fit the
// width when 0), left to right and top to bottom. With fitContent the object's height holds
// every row.
class GridLayout : public Component {
  ENGINE_COMPONENT(GridLayout)
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  float paddingLeft = 0, paddingTop = 0, paddingBottom = 0;
  int columns = 0;
  bool fitContent = false;

  void Arrange();
  void OnCreate() override { Arrange(); }
  void OnFrame() override { Arrange(); }
};

}  // namespace engine
