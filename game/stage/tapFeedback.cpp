#include "game/stage/tapFeedback.h"

#include <cmath>

#include "platform/engine/Description.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldPass.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

const engine::Description tapFeedback::description{kTypeName, {
    engine::Field("field", &tapFeedback::field),
    engine::Field("ripple", &tapFeedback::ripple),
    engine::Field("cell", &tapFeedback::cell),
    engine::Field("gauge", &tapFeedback::gauge),
    engine::Field("badge", &tapFeedback::badge),
    engine::Bind("Tap", &tapFeedback::Tap),
}};

void tapFeedback::OnFirstFrame() {
  if (ripple) ripple->SetActive(false);
  if (cell) cellSize_ = cell->size;
}

void tapFeedback::Tap() {
  // A key or a script taps the field as a whole: the ripple rises from the cell.
  if (field && field->hasClickPoint) {
    rippleAt_ = field->clickPoint;
  } else if (cell && cell->HasObject()) {
    engine::Vec3 p = cell->object().position();
    rippleAt_ = engine::Camera::Mapping(engine::MainCamera(scene())).ToCanvas(p.x, p.y);
  }
  rippleLeft_ = kRippleFrames;
  squashLeft_ = kSquashFrames;
}

void tapFeedback::OnFrame() {
  if (ripple) {
    if (rippleLeft_ > 0) {
      const float t = 1 - static_cast<float>(rippleLeft_) / kRippleFrames;  // 0 .. 1
      const float size = kRippleSize * (1 + (kRippleGrowth - 1) * t);
      const engine::Rect parent = ripple->parent() ? ripple->parent()->AbsoluteRect() : engine::Rect{};
      ripple->rect = {rippleAt_.x - parent.x - size / 2, rippleAt_.y - parent.y - size / 2, size, size};
      if (auto* img = ripple->GetComponent<engine::Image>()) img->color.a = 0.7f * (1 - t);
      ripple->SetActive(true);
      --rippleLeft_;
    } else if (ripple->activeSelf()) {
      ripple->SetActive(false);
    }
  }
  if (cell) {
    // Wider and flatter at once, easing back: a quick push of the tail.
    if (squashLeft_ > 0) {
      const float k = std::sin(static_cast<float>(squashLeft_) / kSquashFrames * 3.14159265f / 2);
      cell->size = {cellSize_.x * (1 + 0.12f * k), cellSize_.y * (1 - 0.12f * k)};
      --squashLeft_;
    } else {
      cell->size = cellSize_;
    }
  }
  // The badge breathes while the gauge is nearly full (outside a fever the gauge fills; in one
  // it drains, and the badge stays still).
  pulsing_ = gauge && gauge->Fraction() >= kNearlyFull && gauge->Fraction() < 1;
  if (badge) {
    badge->ApplyAnchors(badge->parent() ? badge->parent()->rect.w : engine::kCanvasWidth,
                        badge->parent() ? badge->parent()->rect.h : engine::kCanvasHeight);
    if (pulsing_) {
      ++pulseFrame_;
      const float s = 1 + 0.12f * (0.5f + 0.5f * std::sin(pulseFrame_ * 0.25f));
      engine::Rect& r = badge->rect;
      const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
      r = {cx - r.w * s / 2, cy - r.h * s / 2, r.w * s, r.h * s};
    } else {
      pulseFrame_ = 0;
    }
  }
}

}  // namespace game
