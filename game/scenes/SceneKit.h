#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Handlers.h"
#include "platform/engine/Math.h"
#include "platform/render/DrawList.h"

namespace engine {
class Scene;
class SceneObject;
class Image;
class TextLabel;
class Button;
class Slider;
}  // namespace engine

namespace game {

// Small builders for laying out scenes in canvas units (1080 x 1920, top-left origin).
engine::SceneObject* UiObject(engine::Scene& s, const std::string& name, engine::SceneObject* parent,
                              const engine::Rect& rect);
engine::Image* AddImage(engine::SceneObject* o, const std::string& sprite, const engine::Color& c = {});
engine::TextLabel* AddLabel(engine::SceneObject* o, float size, const engine::Color& c,
                            engine::HAlign h = engine::HAlign::Center, bool bold = false);
// A button with a sprite background; the handler is bound by name on the target object.
engine::Button* AddButton(engine::SceneObject* o, engine::SceneObject* target, const std::string& component,
                          const std::string& handler, int arg = 0);

// A bar in the gauge sprites (track and orange-to-pink fill).
engine::Slider* AddGauge(engine::SceneObject* o);

}  // namespace game
