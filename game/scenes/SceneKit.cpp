#include "game/scenes/SceneKit.h"

#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace game {

engine::SceneObject* UiObject(engine::Scene& s, const std::string& name, engine::SceneObject* parent,
                              const engine::Rect& rect) {
  auto* o = s.Create(name, parent);
  o->rect = rect;
  return o;
}

engine::Image* AddImage(engine::SceneObject* o, const std::string& sprite, const engine::Color& c) {
  auto* img = o->AddComponent<engine::Image>();
  img->sprite = sprite;
  img->color = c;
  return img;
}

engine::TextLabel* AddLabel(engine::SceneObject* o, float size, const engine::Color& c, engine::HAlign h, bool bold) {
  auto* t = o->AddComponent<engine::TextLabel>();
  t->fontSize = size;
  t->minFontSize = size * 0.5f;
  t->color = c;
  t->halign = h;
  t->bold = bold;
  return t;
}

engine::Button* AddButton(engine::SceneObject* o, engine::SceneObject* target, const std::string& component,
                          const std::string& handler, int arg) {
  auto* b = o->AddComponent<engine::Button>();
  b->onClick.push_back({target, component, handler, arg});
  b->clickSound = "button";
  return b;
}

engine::Slider* AddGauge(engine::SceneObject* o) {
  auto* slider = o->AddComponent<engine::Slider>();
  slider->backgroundSprite = "ui_gauge_bg";
  slider->fillSprite = "ui_gauge_fill";
  slider->backgroundColor = {1, 1, 1, 1};
  slider->fillColor = {1, 1, 1, 1};
  slider->padding = 6;
  return slider;
}

}  // namespace game
