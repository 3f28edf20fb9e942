#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handlers.h"
#include "platform/core/Math.h"

namespace engine {

struct FrameClock;
class Scene;

// Marks the root object of a panel over the game. The panel is open while its component is
// active and enabled: showing the object (by whatever handler) puts it on top of its scene's
// panel stack, hiding it takes it off wherever it is in the stack. The panel's own open and
// close handlers stay what they are; the stack adds the back key, the modal dim and the time
// stop.
class Panel : public Component {
  ENGINE_COMPONENT(Panel)
 public:
  // Nothing beneath a modal panel takes input (buttons, the race field, Space and Enter, taps
  // on the field's actors); dimColor is drawn over the whole canvas just under the panel
  // (alpha 0: the panel draws its own backdrop).
  bool modal = true;
  Color dimColor{0, 0, 0, 0.55f};
  // What the back key (Escape, a phone's back button) calls while this panel is on top: the
  // panel's own close handler. Empty: the back key hides the panel's object.
  std::vector<HandlerRef> closeHandler;
  // False: the back key does nothing while this panel is on top (a choice the player must make).
  bool backCloses = true;
  // Game time stands still while the panel is open (see FrameClock::holds).
  bool stopsTime = false;
  // Panels that open later go beneath this one, not over it (a card drawn over everything
  // keeps the input that goes with the look).
  bool staysOnTop = false;
  // A passing notice over whatever is open: its buttons take taps above a modal panel opened
  // before it, and the back key and Top() go past it to the panel beneath.
  bool notice = false;

  Panel() = default;
  ~Panel() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // "Close": what the back key does.

  // Closes the panel as the back key does (the close handler, or hiding its object).
  void Close();
  bool isOpen() const { return state_.open; }
  // The dim to draw under this panel, if any.
  bool DrawsDim() const { return state_.open && modal && dimColor.a > 0; }

 private:
  void Push();
  void Pop();
  // Open-state does not travel with a copy: a copy opens when it becomes active itself.
  struct OpenState {
    bool open = false;
    FrameClock* held = nullptr;  // the clock this panel holds still, while it does
    OpenState() = default;
    OpenState(const OpenState&) {}
    OpenState& operator=(const OpenState&) { return *this; }
  } state_;
};

// The open panels of a scene in the order they opened; the last one is on top.
class PanelStack {
 public:
  static std::vector<Panel*> Open(const Scene& scene);
  // The top panel the player deals with (a notice is not one).
  static Panel* Top(const Scene& scene);
  static Panel* TopModal(const Scene& scene);
  // Whether input can reach o: no modal panel is open in its scene, or o lies inside the top
  // modal panel or inside a panel opened after it.
  static bool Reaches(const SceneObject& o);
  // The back key: closes the top panel through its close handler. False when no panel is
  // open (then the back key does nothing at all).
  static bool Back(const Scene& scene);
};

}  // namespace engine
