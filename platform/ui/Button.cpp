#include "platform/ui/Button.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"

namespace engine {

bool Button::Click() {
  if (!interactable || !ActiveAndEnabled()) return false;
  // Copy: a handler may change this button's bindings.
  auto handlers = onClick;
  for (auto& h : handlers) h.Invoke();
  return true;
}

Image* Button::image() const { return HasObject() ? object().GetComponent<Image>() : nullptr; }

}  // namespace engine
