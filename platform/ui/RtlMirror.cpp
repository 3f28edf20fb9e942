#include "platform/ui/RtlMirror.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"  // Locale(): the localization of the running engine
#include "platform/engine/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace engine {

void MirrorChildren(SceneObject& o) {
  for (SceneObject* c : o.children()) {
    c->rect.x = o.rect.w - c->rect.x - c->rect.w;
    if (auto& a = c->anchors) {
      const float minX = a->anchorMin.x, offMinX = a->offsetMin.x;
      a->anchorMin.x = 1 - a->anchorMax.x;
      a->anchorMax.x = 1 - minX;
      a->offsetMin.x = -a->offsetMax.x;
      a->offsetMax.x = -offMinX;
    }
    if (auto* t = c->GetComponent<TextLabel>()) {
      if (t->halign == HAlign::Left)
        t->halign = HAlign::Right;
      else if (t->halign == HAlign::Right)
        t->halign = HAlign::Left;
      // Mirrored, the side is meant as laid out: a right-to-left text must not take "left"
      // for its start again.
      t->fixedAlign = !t->fixedAlign;
    }
    if (auto* s = c->GetComponent<Slider>()) s->fromRight = !s->fromRight;
  }
}

bool UiRightToLeft() {
  const auto& sel = Locale().SelectedLocale();
  return sel && sel->rightToLeft();
}

void RtlMirror::Follow() {
  const bool rtl = UiRightToLeft();
  if (rtl == mirrored_) return;
  mirrored_ = rtl;
  MirrorChildren(object());
}

const Description RtlMirror::description{kTypeName, {}};

}  // namespace engine
