#include "platform/ui/UiInput.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiWalk.h"

namespace engine {

namespace {
constexpr float kDragThreshold = 24;  // canvas units before a press becomes a scroll
constexpr float kWheelStep = 90;      // canvas units per wheel notch
}  // namespace

UiHit HitUi(const Scene& scene, float x, float y) {
  UiHit hit;
  for (auto& [canvas, obj] : SortedCanvases(scene)) {
    if (!IsRootCanvas(*obj)) continue;
    WalkUi(*obj, [&](SceneObject& o, const Rect& abs, const Rect& clip) {
      if (!abs.Contains(x, y)) return;
      if (clip.w > 0 && !clip.Contains(x, y)) return;
      auto* b = o.GetComponent<Button>();
      auto* img = o.GetComponent<Image>();
      auto* sv = o.GetComponent<ScrollView>();
      bool catches = (b && b->enabled()) || (img && img->enabled() && img->blocksRaycasts) || (sv && sv->enabled());
      if (!catches) return;
      // Later in drawing order is on top.
      ScrollView* enclosing = sv;
      if (!enclosing)
        for (auto* p = o.parent(); p; p = p->parent())
          if (auto* s = p->GetComponent<ScrollView>()) {
            enclosing = s;
            break;
          }
      hit = {&o, b && b->enabled() ? b : nullptr, enclosing};
    });
  }
  // A modal panel's dim covers the whole canvas: whatever lies beneath it is out of reach.
  if (Panel* modal = PanelStack::TopModal(scene); modal && (!hit.object || !PanelStack::Reaches(*hit.object)))
    hit = {&modal->object(), nullptr, nullptr};
  return hit;
}

void UiInput::Install(Engine& engine) { engine.SetInputRouter(std::make_unique<UiInput>(engine)); }

void UiInput::Route(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::PointerDown: PointerDown(e.x, e.y); break;
    case InputEvent::Type::PointerUp: PointerUp(e.x, e.y); break;
    case InputEvent::Type::PointerMove: PointerMove(e.x, e.y); break;
    case InputEvent::Type::Wheel:
      if (ScrollView* sv = HitUi(engine_.scene(), pointerX_, pointerY_).scroll) sv->ScrollBy(-e.y * kWheelStep);
      break;
    case InputEvent::Type::KeyDown: {
      const auto& tapKeys = engine_.identity().fieldTapKeys;
      if (std::find(tapKeys.begin(), tapKeys.end(), e.key) != tapKeys.end()) TapField();
      // A phone's back button arrives as Escape. With no panel open it does nothing.
      if (e.key == "Escape") PanelStack::Back(engine_.scene());
      break;
    }
    default: break;
  }
}

bool UiInput::TapField() {
  SceneObject* b = engine_.scene().primaryButton;
  if (!b || !b->ActiveInHierarchy() || !PanelStack::Reaches(*b)) return false;
  auto* btn = b->GetComponent<Button>();
  return btn && btn->Click();
}

void UiInput::TapCanvas(float cx, float cy) {
  PointerDown(cx, cy);
  PointerUp(cx, cy);
}

void UiInput::SceneChanged() {
  pressed_ = nullptr;
  dragScroll_ = nullptr;
  dragging_ = false;
}

namespace {
// The component c of the object with this id, if that object is still in the scene and still
// holds it. Compares addresses only after the id matched, so a freed one is never read.
template <class T>
T* StillThere(const Scene& scene, T* c, uint64_t id) {
  if (!c) return nullptr;
  for (const auto& o : scene.objects()) {
    if (o->id() != id) continue;
    for (const auto& comp : o->components())
      if (comp.get() == c) return c;
    return nullptr;
  }
  return nullptr;
}
}  // namespace

Button* UiInput::PressedButton() const { return StillThere(engine_.scene(), pressed_, pressedId_); }
ScrollView* UiInput::DraggedScroll() const { return StillThere(engine_.scene(), dragScroll_, dragScrollId_); }

void UiInput::PointerDown(float x, float y) {
  pointerX_ = x;
  pointerY_ = y;
  Scene& scene = engine_.scene();
  UiHit hit = HitUi(scene, x, y);
  if (hit.button) {
    pressed_ = hit.button;
    pressedId_ = pressed_->object().id();
    pressed_->pressed = true;
  }
  dragScroll_ = hit.scroll;
  dragScrollId_ = dragScroll_ ? dragScroll_->object().id() : 0;
  dragging_ = false;
  dragStartY_ = dragLastY_ = y;
  // World colliders (viruses) take taps on the open field, not through panels or buttons.
  bool onField = !hit.object || hit.object == scene.primaryButton;
  if (onField) {
    Vec2 w = Camera::Mapping(MainCamera(scene)).ToWorld(x, y);
    // A tap that lands on an actor is the actor's, not the field's.
    if (TapWorld(scene, w.x, w.y) && pressed_) {
      pressed_->pressed = false;
      pressed_ = nullptr;
    }
  }
}

void UiInput::PointerMove(float x, float y) {
  pointerX_ = x;
  pointerY_ = y;
  ScrollView* scroll = DraggedScroll();
  if (!scroll) return;
  if (!dragging_ && std::fabs(y - dragStartY_) > kDragThreshold) {
    dragging_ = true;
    if (Button* b = PressedButton()) b->pressed = false;
    pressed_ = nullptr;  // a drag is not a click
  }
  if (dragging_) scroll->ScrollBy(dragLastY_ - y);
  dragLastY_ = y;
}

void UiInput::PointerUp(float x, float y) {
  Button* b = PressedButton();
  pressed_ = nullptr;
  dragScroll_ = nullptr;
  dragging_ = false;
  if (!b) return;
  b->pressed = false;
  if (HitUi(engine_.scene(), x, y).button == b) b->ClickAt({x, y});
}

}  // namespace engine
