#pragma once
#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {
class SpriteDisplay;
}

namespace game {

// The fairy companion: chases the cell with a simple acceleration model (per-frame
// velocities), wanders when close, and drops hearts. Livelier with the health line's level.
class fairy_movement : public engine::Component {
  ENGINE_COMPONENT(fairy_movement)
 public:
  engine::SceneObject* player = nullptr;
  engine::SceneObject* heart = nullptr;
  float distance = 0;
  float velocityX = 0, velocityY = 0;
  float accel = 0.007f;
  float tolerance = 0;
  float maxVelocity = 0.175f;
  float minimumVelocity = 0.0135f;
  bool directionRight = false;
  engine::Vec3 newPosition{};
  bool fairyPause = false;
  float interval = 0.1f;
  float pastTime = 0;

  void SetFairy(int lev);
  static float map(int value, int fromLow, int fromHigh, float toLow, float toHigh);

  void OnFirstFrame() override;
  void OnFrame() override;
};

// A heart dropped by the fairy: shrinks and fades for 150 frames, then goes. A heart at
// x <= -99 (the template, parked there) does nothing.
class heartMovement : public engine::Component {
  ENGINE_COMPONENT(heartMovement)
 public:
  engine::SpriteDisplay* ColorControl = nullptr;
  int phase = 0;
  void OnFirstFrame() override;
  void OnFrame() override;
};

// A decoration circling a target object, clockwise from the top.
class MovingUFO : public engine::Component {
  ENGINE_COMPONENT(MovingUFO)
 public:
  float mySpeed = 3.5f;   // radians per second
  float diameter = 2;     // the distance kept from the target
  float phase = 0;
  engine::SceneObject* target = nullptr;
  void OnFrame() override;
};

}  // namespace game
