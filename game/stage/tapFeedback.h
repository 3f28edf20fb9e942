#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handlers.h"
#include "platform/core/Math.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Slider;
class SpriteDisplay;
}  // namespace engine

namespace game {

// What the player sees of a tap, and nothing more (no race state is read for effect or
// changed): a ripple where the tap lands, a short squash of the cell, and a pulse of the fever
// badge while the gauge is nearly full.
class tapFeedback : public engine::Component {
  ENGINE_COMPONENT(tapFeedback)
 public:
  static constexpr int kRippleFrames = 18, kSquashFrames = 10;
  static constexpr float kRippleSize = 90, kRippleGrowth = 2.4f;  // canvas units, final scale
  static constexpr float kNearlyFull = 0.85f;                     // of the fever gauge

  // Wired by the scene.
  engine::Button* field = nullptr;            // the race field's button (where taps land)
  engine::SceneObject* ripple = nullptr;      // an Image, hidden between taps
  engine::SpriteDisplay* cell = nullptr;      // the cell's sprite
  engine::Slider* gauge = nullptr;            // the fever gauge
  engine::SceneObject* badge = nullptr;       // the fever badge beside it

  void OnFirstFrame() override;
  void OnFrame() override;

  // Called by the field's button after the race has taken the tap.
  void Tap();

  int rippleLeft() const { return rippleLeft_; }
  int squashLeft() const { return squashLeft_; }
  bool pulsing() const { return pulsing_; }

 private:
  engine::Vec2 rippleAt_{};
  int rippleLeft_ = 0, squashLeft_ = 0, pulseFrame_ = 0;
  bool pulsing_ = false;
  engine::Vec2 cellSize_{};
};

}  // namespace game
