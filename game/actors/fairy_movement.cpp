#include "game/actors/fairy_movement.h"

#include <cmath>

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/render/SpriteDisplay.h"

namespace game {

float fairy_movement::map(int value, int fromLow, int fromHigh, float toLow, float toHigh) {
  // The two differences are integers, converted to float.
  return (toHigh - toLow) * static_cast<float>(value - fromLow) / static_cast<float>(fromHigh - fromLow) + toLow;
}

void fairy_movement::SetFairy(int lev) {
  accel = map(lev, 0, 15, 0.002f, 0.007f);
  maxVelocity = map(lev, 0, 15, 0.075f, 0.175f);
  minimumVelocity = map(lev, 0, 15, 0.0075f, 0.0135f);
  interval = map(lev, 0, 15, 0.6f, 0.05f);
}

void fairy_movement::OnFirstFrame() { pastTime = static_cast<float>(engine::Time().time); }

void fairy_movement::OnFrame() {
  if (fairyPause) return;
  engine::SceneObject& o = object();
  // Move by the per-frame velocity.
  engine::Vec3 p = o.position();
  newPosition = {p.x + velocityX, p.y + velocityY, p.z};
  o.SetPosition(newPosition);
  // Face the way it flies (the mirrored scale is what faces right).
  engine::Vec3 s = o.localScale;
  if (!directionRight && velocityX > 0) {
    directionRight = true;
    o.localScale = {-std::fabs(s.x), s.y, 0};
  }
  s = o.localScale;
  if (directionRight && velocityX < 0) {
    directionRight = false;
    o.localScale = {std::fabs(s.x), s.y, 0};
  }
  // Facing right the scale is negative, so the fairy keeps chasing.
  tolerance = o.localScale.x * 2.5f;
  // How far the cell is.
  engine::Vec3 me = o.position();
  engine::Vec3 target = player ? player->position() : me;
  distance = engine::Distance(target, me);
  if (distance > tolerance) {
    // Chase; the cap is tested before the change.
    if (me.x < target.x) {
      if (velocityX < maxVelocity) velocityX += accel;
    } else if (velocityX > -maxVelocity) {
      velocityX -= accel;
    }
    if (me.y < target.y) {
      if (velocityY < maxVelocity) velocityY += accel;
    } else if (velocityY > -maxVelocity) {
      velocityY -= accel;
    }
  } else if (std::fabs(velocityX) + std::fabs(velocityY) < minimumVelocity) {
    // Close and nearly still: wander.
    velocityX = engine::Rand().Range(-2 * minimumVelocity, 2 * minimumVelocity);
    velocityY = engine::Rand().Range(-2 * minimumVelocity, 2 * minimumVelocity);
  }
  // Now and then a heart.
  float now = static_cast<float>(engine::Time().time);
  if (now > pastTime + interval && engine::Rand().Range(0.0f, 1.0f) >= 0.5f && heart) {
    pastTime = now;
    engine::SceneObject* h = scene().Copy(*heart);
    engine::Vec3 cur = o.position();
    engine::Vec3 sc = o.localScale;
    h->SetPosition({cur.x - sc.x, cur.y, 0});
    h->localScale = {sc.x, sc.y, 0};
  }
}

const engine::Description fairy_movement::description{kTypeName, {
    engine::Field("player", &fairy_movement::player),
    engine::Field("heart", &fairy_movement::heart),
    engine::Field("accel", &fairy_movement::accel),
    engine::Field("tolerance", &fairy_movement::tolerance),
    engine::Field("maxVelocity", &fairy_movement::maxVelocity),
    engine::Field("minimumVelocity", &fairy_movement::minimumVelocity),
    engine::Field("interval", &fairy_movement::interval),
    engine::Bind("SetFairy", &fairy_movement::SetFairy),
}};

void heartMovement::OnFirstFrame() { ColorControl = object().GetComponent<engine::SpriteDisplay>(); }

void heartMovement::OnFrame() {
  engine::SceneObject& o = object();
  if (o.position().x <= -99) return;
  phase += 1;
  if (phase >= 150) scene().Destroy(&o);
  if (ColorControl)
    ColorControl->color = {229 / 255.0f, 84 / 255.0f, 136 / 255.0f, static_cast<float>(160 - phase) / 255.0f};
  engine::Vec3 s = o.localScale;
  o.localScale = {s.x * 0.98f, s.y * 0.98f, 0};
}

void MovingUFO::OnFrame() {
  phase += mySpeed * engine::Time().deltaTime;
  engine::Vec3 t = target ? target->position() : engine::Vec3{};
  object().SetPosition({t.x + std::sin(phase) * diameter, t.y + std::cos(phase) * diameter, 0});
}

const engine::Description heartMovement::description{kTypeName, {
    engine::Field("ColorControl", &heartMovement::ColorControl),
}};

const engine::Description MovingUFO::description{kTypeName, {
    engine::Field("mySpeed", &MovingUFO::mySpeed),
    engine::Field("diameter", &MovingUFO::diameter),
    engine::Field("phase", &MovingUFO::phase),
    engine::Field("target", &MovingUFO::target),
}};

}  // namespace game
