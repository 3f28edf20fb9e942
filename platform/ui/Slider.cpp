#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::Fraction() const {
  float span = maxValue - minValue;
  if (span == 0 || !std::isfinite(value)) return 0;
  return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

}  // namespace engine
