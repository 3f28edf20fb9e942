#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Paintable.h"

namespace engine {

// Draws one sprite at its object's world transform.
class SpriteDisplay : public Component, public Paintable {
  ENGINE_COMPONENT(SpriteDisplay)
 public:
  Color* PaintColor() override { return &color; }
  std::string* PaintSprite() override { return &sprite; }
  int paintRank() const override { return 0; }
  std::string sprite;        // asset name (assets/sprites/<sprite>.svg)
  Color color{};             // tint and opacity
  int sortingOrder = 0;      // higher is drawn in front
  Vec2 size{1, 1};           // world units at scale 1
};

}  // namespace engine
