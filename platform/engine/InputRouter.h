#pragma once

namespace engine {

struct InputEvent;

// Where the engine hands pointer input, key presses and field taps. The UI layer provides it
// (platform/ui/UiInput), so the engine itself knows no UI types. Without a router pointers and
// field taps do nothing; keys still reach Input.
class InputRouter {
 public:
  virtual ~InputRouter() = default;
  // One queued event, in arrival order, at the start of a frame (keys after Input has them).
  virtual void Route(const InputEvent& e) = 0;
  // The race field's tap (Space/Enter, headless `tap`). Returns whether it was pressed.
  virtual bool TapField() = 0;
  // A press and release at once at a canvas point.
  virtual void TapCanvas(float cx, float cy) = 0;
  // The scene was replaced: presses and drags into the old one are forgotten.
  virtual void SceneChanged() = 0;
};

}  // namespace engine
