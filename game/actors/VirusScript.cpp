#include "game/actors/VirusScript.h"

#include <cmath>

#include "game/actors/Health.h"
#include "game/stage/textFunc.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteDisplay.h"

namespace game {

namespace {
constexpr float kReach = 0.5f;  // contact distance
constexpr int kResolveFrames = 5;

int FrameNumber() { return static_cast<int>(engine::Time().frameCount); }
}  // namespace

bool VirusScript::IsTemplate() const { return object().name() == kTemplateName; }

void VirusScript::ShowHit() {
  // The spin animation would paint its own frames over the hit sprite.
  if (auto* a = object().GetComponent<engine::Animator>()) a->SetEnabled(false);
  if (auto* sd = object().GetComponent<engine::SpriteDisplay>()) sd->sprite = hitImg;
}

void VirusScript::OnFirstFrame() {
  const float w = textFunc::enemyBoxWidth, h = textFunc::enemyBoxHeight;
  object().SetPosition({w, engine::Rand().Range(-1.5f * h, 1.5f * h), 0});
  targetPosition = currentPosition = {0, 0, 0};
  damage = 70;
  timer = 0;
  mySpeed = textFunc::virusSpeed;
  myRotationSpeed = 100;
  if (IsTemplate()) object().SetPosition({-20, -20, 0});
}

void VirusScript::OnFrame() {
  if (IsTemplate()) return;
  currentPosition = object().position();
  targetPosition = mainCha ? mainCha->position() : engine::Vec3{};
  const engine::Vec3 d{targetPosition.x - currentPosition.x, targetPosition.y - currentPosition.y,
                       targetPosition.z - currentPosition.z};
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const int now = FrameNumber();
  if (distance <= kReach && !hit) {
    hit = true;
    timer = now + kResolveFrames;
    ShowHit();
  }
  // Contact and tap resolve independently: both can happen to one virus.
  if (hit && now >= timer) {
    Health::hitPoint += static_cast<float>(damage);
    engine::PlayOneShot("hurt", 0.8f);
    scene().Destroy(&object());
  }
  if (clicked && now >= timer) {
    scene().Destroy(&object());
    textFunc::virusKill += 1;
    engine::PlayOneShot("virus_pop", 0.8f);
  }
  const float dt = engine::Time().deltaTime;
  if (distance > kReach) {
    const float step = mySpeed * dt / distance;
    object().SetPosition({currentPosition.x + d.x * step, currentPosition.y + d.y * step,
                          currentPosition.z + d.z * step});
  }
  object().localRotation += myRotationSpeed * dt;
}

void VirusScript::OnTap() {
  if (IsTemplate() || object().destroyed()) return;
  ShowHit();
  clicked = true;
  timer = FrameNumber() + kResolveFrames;
}

const engine::Description VirusScript::description{kTypeName, {
    engine::Field("mainCha", &VirusScript::mainCha),
    engine::AssetField("hitImg", &VirusScript::hitImg, engine::AssetKind::Sprite),
}};

}  // namespace game
