#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handlers.h"
#include "platform/core/Math.h"

namespace engine {

class Image;

// A clickable rect. A click is a press and a release inside it. The button's Image (on the
// same object) is drawn with disabledTint multiplied in while it is not interactable.
class Button : public Component {
  ENGINE_COMPONENT(Button)
 public:
  bool interactable = true;
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  Color pressedTint{0.85f, 0.85f, 0.85f, 1.0f};
  std::vector<HandlerRef> onClick;
  // Plays as the click sound through the engine's sound, when set.
  std::string clickSound;
  // Played when the button is pressed while it is not interactable (a refused purchase).
  std::string deniedSound;

  // Runs onClick if the button is interactable and active. Returns whether it ran.
  bool Click();
  // A click by a pointer at a canvas point: what handlers read as clickPoint while they run
  // (a key or a script clicks with no point).
  bool ClickAt(Vec2 point);
  // Where the click being handled landed, in canvas units (only while hasClickPoint).
  Vec2 clickPoint{};
  bool hasClickPoint = false;
  Image* image() const;
  bool pressed = false;  // held down by a pointer right now (drawn darker)
};

}  // namespace engine
