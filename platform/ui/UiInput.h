#pragma once
#include <cstdint>

#include "platform/engine/InputRouter.h"
#include "platform/core/Math.h"
#include "platform/render/DrawList.h"

namespace engine {

class Button;
class Engine;
class Scene;
class SceneObject;
class ScrollView;

// What a pointer at a canvas point lands on: the topmost object that catches input (a button,
// an image that blocks raycasts, a scroll view), the button to click there and the scroll view
// to drag. Beneath an open modal panel everything lands on the panel.
struct UiHit {
  SceneObject* object = nullptr;
  Button* button = nullptr;
  ScrollView* scroll = nullptr;
};
UiHit HitUi(const Scene& scene, float x, float y);

// Routes the engine's pointer and key input to the UI of the loaded scene: presses and clicks
// on buttons, drag and wheel scrolling, taps on the open field that reach the world's
// colliders, Space/Enter on the race field and the back key (Escape) to the panel stack.
class UiInput : public InputRouter {
 public:
  explicit UiInput(Engine& engine) : engine_(engine) {}
  // Gives the engine a UiInput as its router.
  static void Install(Engine& engine);

  void Route(const InputEvent& e) override;
  bool TapField() override;
  void TapCanvas(float cx, float cy) override;
  void SceneChanged() override;

 private:
  void PointerDown(float x, float y);
  void PointerUp(float x, float y);
  void PointerMove(float x, float y);
  // The pressed button and dragged scroll view, or null when their objects were removed
  // since the press (a panel closed by another input in between).
  Button* PressedButton() const;
  ScrollView* DraggedScroll() const;

  Engine& engine_;
  Button* pressed_ = nullptr;
  ScrollView* dragScroll_ = nullptr;
  uint64_t pressedId_ = 0, dragScrollId_ = 0;  // their objects' ids
  bool dragging_ = false;
  float dragLastY_ = 0, dragStartY_ = 0;
  float pointerX_ = kCanvasWidth / 2, pointerY_ = kCanvasHeight / 2;
};

}  // namespace engine
