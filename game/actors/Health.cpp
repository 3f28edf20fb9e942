#include "game/actors/Health.h"

#include "game/intro/Music.h"
#include "game/stage/textFunc.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

void Health::OnFirstFrame() {
  slider_ = object().GetComponent<engine::Slider>();
  maxHealth = 300;
  healPoint = 50;
  health = 300;
  if (deadPanel) deadPanel->SetActive(false);
}

void Health::SetFillOpacity(float a) {
  for (engine::SceneObject* o : {fill1, fill2}) {
    if (!o) continue;
    if (auto* img = o->GetComponent<engine::Image>()) img->color.a = a;
    if (auto* s = o->GetComponent<engine::Slider>()) {
      s->fillColor.a = a;
      s->backgroundColor.a = a;
    }
  }
}

void Health::Hit() {
  SetFillOpacity(1);
  hide = false;
  if (health <= 0) Dead();
}

void Health::Dead() {
  if (deadPanel) deadPanel->SetActive(true);
  textFunc::dead = true;
  BGM_FEVER::stop = true;
  BGM_NORMAL::stop = true;
}

void Health::OnFrame() {
  const float maxH = static_cast<float>(maxHealth);
  // Never above the maximum; a requested refill fills the bar.
  if (health > maxH) health = maxH;
  if (resetHealth) {
    health = maxH;
    resetHealth = false;
  }
  // Pending damage arrives in halving steps; death is judged before each step.
  if (hitPoint >= 0.1f) {
    Hit();
    float a = hitPoint * 0.5f;
    health -= a;
    hitPoint = a;
  }
  // The bar follows the cell across the field.
  if (MainCha) {
    const engine::Vec3 p = MainCha->position();
    const float parentX = object().parent() ? object().parent()->AbsoluteRect().x : 0;
    const engine::CameraMapping view = engine::Camera::Mapping(engine::MainCamera(scene()));
    object().rect.x = view.ToCanvas(p.x, p.y).x + trackOffset - parentX;
  }
  // Regeneration; there is no lower clamp.
  if (health < maxH) {
    health += engine::Time().deltaTime * static_cast<float>(healPoint);
    if (slider_) slider_->value = maxH != 0 ? health / maxH : 0;
  }
  // A full bar fades out.
  if (health >= maxH && !hide) {
    if (slider_) slider_->value = 1;
    hide = true;
    alpha = 255;
  }
  if (!hide) return;
  if (alpha >= 1) {
    alpha -= 5;
    SetFillOpacity(static_cast<float>(alpha) / 255.0f);
  }
}

const engine::Description Health::description{kTypeName, {
    engine::ClassField("maxHealth", &maxHealth),
    engine::ClassField("healPoint", &healPoint),
    engine::ClassField("alpha", &alpha),
    engine::ClassField("hitPoint", &hitPoint),
    engine::ClassField("resetHealth", &resetHealth),
    engine::Field("MainCha", &Health::MainCha),
    engine::Field("fill1", &Health::fill1),
    engine::Field("fill2", &Health::fill2),
    engine::Field("deadPanel", &Health::deadPanel),
    engine::Field("trackOffset", &Health::trackOffset),
    engine::Inspected("health", &Health::health),
    engine::Inspected("hide", &Health::hide),
    engine::Bind("Hit", &Health::Hit),
    engine::Bind("Dead", &Health::Dead),
}};

}  // namespace game
