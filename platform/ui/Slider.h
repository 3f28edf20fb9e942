#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {

// A horizontal bar filled from the left (from the right with fromRight) by (value - minValue) / (maxValue - minValue).
class Slider : public Component {
  ENGINE_COMPONENT(Slider)
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  Color backgroundColor{0, 0, 0, 0.35f};
  Color fillColor{1, 1, 1, 1};
  std::string backgroundSprite;  // optional
  std::string fillSprite;        // optional
  float padding = 6;             // fill inset in canvas units
  bool fromRight = false;
  float Fraction() const;
};

}  // namespace engine
