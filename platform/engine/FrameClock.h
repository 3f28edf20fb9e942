#pragma once
#include <cstdint>

namespace engine {

// Game time. Logic runs in fixed steps of 1/60 s; every step is one "frame" of the game.
struct FrameClock {
  static constexpr float kStep = 1.0f / 60.0f;

  float deltaTime = 0;          // duration of the last frame, scaled by EffectiveScale()
  float unscaledDeltaTime = 0;  // duration of the last frame, unscaled
  double time = 0;              // time since start, scaled (stands still at an effective scale 0)
  double fixedTime = 0;         // time of the last fixed step, scaled
  double unscaledTime = 0;
  int64_t frameCount = 0;       // frames stepped so far; the first frame is 1
  float timeScale = 1;
  int targetFrameRate = 60;
  // Open panels that stop game time (Panel::stopsTime). While any is open game time stands
  // still whatever timeScale says; timeScale itself stays the game's to set, so a handler that
  // stops time by the scale and a panel that holds it never undo each other.
  int holds = 0;

  float EffectiveScale() const { return holds > 0 ? 0.0f : timeScale; }

  void Advance() {
    ++frameCount;
    unscaledDeltaTime = kStep;
    const float scale = EffectiveScale();
    deltaTime = kStep * scale;
    // Accumulate in double from the exact step so long runs do not drift.
    time += (1.0 / 60.0) * scale;
    fixedTime = time;
    unscaledTime += 1.0 / 60.0;
  }
};

// Facade over the current engine's clock.
FrameClock& Time();

}  // namespace engine
