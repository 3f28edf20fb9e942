#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handlers.h"
#include "platform/engine/Math.h"

namespace engine {

class Image;

// A clickable rect. A click is a press and a release inside it. The button's Image (on the
// same object) is drawn with disabledTint multiplied in while it is not interactable.
class Button : public Component {
  ENGINE_COMPONENT(Button)
 public:
  void VisitFields(FieldVisitor& v) override;
  bool interactable = true;
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  Color pressedTint{0.85f, 0.85f, 0.85f, 1.0f};
  std::vector<HandlerRef> onClick;
  // Plays as the click sound through the engine's sound, when set.
  std::string clickSound;

  // Runs onClick if the button is interactable and active. Returns whether it ran.
  bool Click();
  Image* image() const;
  bool pressed = false;  // held down by a pointer right now (drawn darker)
};

}  // namespace engine
