#pragma once
#include <algorithm>
#include <cmath>

#include "platform/render/DrawList.h"

namespace engine {

// Where the reference canvas sits in a target of pw x ph pixels: uniformly scaled to fit and
// centred. The target shows more than the canvas where its shape differs (Area): the scene
// fills it, there are no bars. Kept free of SDL so input mapping and drawing agree.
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

  // The whole target in canvas units: the canvas and what shows beside it.
  Rect Area() const {
    if (scale <= 0) return {0, 0, kCanvasWidth, kCanvasHeight};
    return {-ox / scale, -oy / scale, static_cast<float>(pixelW) / scale, static_cast<float>(pixelH) / scale};
  }

  // Target pixel -> canvas units, clamped to the target's area (a point past the edge of the
  // window lands on it).
  Vec2 ToCanvas(float px, float py) const {
    if (scale <= 0) return {0, 0};
    const Rect a = Area();
    float cx = (px - ox) / scale, cy = (py - oy) / scale;
    return {std::clamp(cx, a.x, a.x + a.w), std::clamp(cy, a.y, a.y + a.h)};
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
