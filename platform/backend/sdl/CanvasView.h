#pragma once
#include <algorithm>
#include <cmath>

#include "platform/render/DrawList.h"

namespace engine {

// Where the reference canvas sits in a target of pw x ph pixels: uniformly scaled to fit and
// centred, the rest is black bars. Kept free of SDL so input mapping and drawing agree.
struct CanvasView {
  float scale = 1;   // target pixels per canvas unit
  float ox = 0, oy = 0;  // target pixel position of the canvas origin
  int pixelW = 0, pixelH = 0;

  static CanvasView Fit(int pw, int ph) {
    CanvasView v;
    v.pixelW = std::max(pw, 0);
    v.pixelH = std::max(ph, 0);
    if (pw <= 0 || ph <= 0) {
      v.scale = 0;
      return v;
    }
    v.scale = std::min(pw / kCanvasWidth, ph / kCanvasHeight);
    v.ox = (pw - kCanvasWidth * v.scale) * 0.5f;
    v.oy = (ph - kCanvasHeight * v.scale) * 0.5f;
    return v;
  }

  // Target pixel -> canvas units, clamped to the canvas (points in the bars land on its edge).
  Vec2 ToCanvas(float px, float py) const {
    if (scale <= 0) return {0, 0};
    float cx = (px - ox) / scale, cy = (py - oy) / scale;
    return {std::clamp(cx, 0.0f, kCanvasWidth), std::clamp(cy, 0.0f, kCanvasHeight)};
  }

  // The canvas area in whole target pixels: x0, y0 inclusive, x1, y1 exclusive.
  void PixelBounds(int& x0, int& y0, int& x1, int& y1) const {
    x0 = static_cast<int>(std::lround(ox));
    y0 = static_cast<int>(std::lround(oy));
    x1 = static_cast<int>(std::lround(ox + kCanvasWidth * scale));
    y1 = static_cast<int>(std::lround(oy + kCanvasHeight * scale));
  }
};

}  // namespace engine
