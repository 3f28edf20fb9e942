#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/locale/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasFit.h"

namespace game {

// The rows of a list read in the language's direction: in a right-to-left language each row's
// parts swap sides (the button on the left, the picture on the right), and back again in
// another. Rows are the parents of the given buttons.
class RowMirror {
 public:
  template <class Buttons>
  void Follow(const engine::Localization& locale, const Buttons& buttons) {
    const auto& sel = locale.SelectedLocale();
    const bool rtl = sel && sel->rightToLeft();
    if (rtl == mirrored_) return;
    mirrored_ = rtl;
    for (auto* b : buttons)
      if (engine::SceneObject* o = Object(b); o && o->parent()) engine::MirrorChildren(*o->parent());
  }

 private:
  static engine::SceneObject* Object(engine::SceneObject* o) { return o; }
  static engine::SceneObject* Object(engine::Button* b) { return b ? &b->object() : nullptr; }
  bool mirrored_ = false;
};

}  // namespace game
