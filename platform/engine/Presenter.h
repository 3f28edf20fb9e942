#pragma once

namespace engine {

// Draws one frame of the loaded scene through the backend. The UI layer provides it
// (platform/ui/ScenePass), so the engine itself knows no drawing types; without one, Run steps
// the game and draws nothing.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void Present() = 0;
};

}  // namespace engine
