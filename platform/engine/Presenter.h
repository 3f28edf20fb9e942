#pragma once

namespace engine {

// Shows the loaded scene through the backend, once per Engine::Frame after its steps: first
// LayOut (the scene is fitted to the output), then, where the backend shows frames, Present
// (the laid-out scene is read into a draw list and drawn; it changes nothing). The UI layer
// provides it (platform/ui/ScenePass), so the engine itself knows no drawing types; without
// one, frames step the game and show nothing.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void LayOut() = 0;
  virtual void Present() = 0;
};

}  // namespace engine
