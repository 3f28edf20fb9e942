#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/Paintable.h"

namespace engine {

// Text in its object's rect.
class TextLabel : public Component, public Paintable {
  ENGINE_COMPONENT(TextLabel)
 public:
  Color* PaintColor() override { return &color; }
  int paintRank() const override { return 2; }
  std::string text;
  Color color{0, 0, 0, 1};
  std::string font = "zh_ch";  // font asset
  bool bold = false;
  float fontSize = 48;         // canvas units
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Middle;
  bool wrap = true;
  float minFontSize = 0;       // > 0: shrink to fit the rect, down to this size
  // A label that does not wrap (a title) may still take up to this many lines at its full
  // size before it shrinks; 0 or 1: one line.
  int maxLines = 0;
  // halign is the side as given, whatever the text's direction (set on a mirrored row).
  bool fixedAlign = false;
};

}  // namespace engine
