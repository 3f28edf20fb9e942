#include "platform/ui/Button.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"

namespace engine {

bool Button::Click() {
  if (!ActiveAndEnabled()) return false;
  if (!interactable) {
    if (!deniedSound.empty())
      PlayOneShot(deniedSound, 0.6f);
    return false;
  }
  if (!clickSound.empty())
    PlayOneShot(clickSound, 0.6f);
  // Copy: a handler may change this button's bindings.
  auto handlers = onClick;
  for (auto& h : handlers) h.Invoke();
  return true;
}

bool Button::ClickAt(Vec2 point) {
  clickPoint = point;
  hasClickPoint = true;
  const bool ran = Click();
  hasClickPoint = false;
  return ran;
}

Image* Button::image() const { return HasObject() ? object().GetComponent<Image>() : nullptr; }

}  // namespace engine
