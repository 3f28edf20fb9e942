#pragma once
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"

namespace engine {

// Turns SDL's events into the engine's: pointer (mouse and fingers, in canvas units), keys
// by the names the game asks for, the app's lifecycle and quit.
class SdlInput {
 public:
  // Reads every pending SDL event. pw x ph: the drawable in pixels; ww x wh: the window in
  // points (mouse positions come in points, the drawable may have more pixels).
  void Poll(int pw, int ph, int ww, int wh, std::vector<InputEvent>& out);
  // Forgets held keys, fingers and the background state (a fresh window).
  void Reset();

 private:
  bool background_ = false;
  std::map<SDL_Keycode, std::string> keysDown_;  // name sent on key down, for the key up
  std::map<SDL_FingerID, int> fingers_;          // finger -> pointer id (1, 2, ...)
};

}  // namespace engine
