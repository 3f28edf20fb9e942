#pragma once
#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
class Slider;
}  // namespace engine

namespace game {

// The cell's health bar (the slider on its own object). Viruses add their damage to the
// pending `hitPoint`; the bar drains it in halving steps, regenerates per second, follows the
// cell across the field, fades out once full, and opens the death panel when the health has
// run out while damage is still arriving.
class Health : public engine::Component {
  ENGINE_COMPONENT(Health)
 public:
  static inline int maxHealth = 0;
  static inline int healPoint = 0;
  static inline int alpha = 0;
  static inline float hitPoint = 0;
  static inline bool resetHealth = false;

  engine::SceneObject* MainCha = nullptr;
  // The bar's two fill images (an Image, or a Slider whose colours fade).
  engine::SceneObject* fill1 = nullptr;
  engine::SceneObject* fill2 = nullptr;
  engine::SceneObject* deadPanel = nullptr;
  float health = 0;
  bool hide = false;
  // Canvas units between the cell's canvas x and the bar's left edge (the bar's x is
  // recomputed every frame; its y stays where the scene put it).
  float trackOffset = 0;

  void Hit();
  void Dead();

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void SetFillOpacity(float a);
  engine::Slider* slider_ = nullptr;
};

}  // namespace game
