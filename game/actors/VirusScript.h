#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {
class SceneObject;
}

namespace game {

// A virus: drifts in from the right edge, homes in on the cell and spins. On contact or on a
// tap it shows its hit sprite and resolves 5 frames later (the last of contact and tap sets
// the moment): contact damages the cell, a tap counts a kill. The template, named "Virus",
// stays parked and inert; copies are "Virus(Clone)".
class VirusScript : public engine::Component {
  ENGINE_COMPONENT(VirusScript)
 public:
  static constexpr const char* kTemplateName = "Virus";
  static constexpr const char* kCopyName = "Virus(Clone)";

  float mySpeed = 0;
  float myRotationSpeed = 0;
  engine::SceneObject* mainCha = nullptr;
  std::string hitImg;  // sprite name
  engine::Vec3 targetPosition{};
  engine::Vec3 currentPosition{};
  int damage = 70;
  int timer = 0;
  bool hit = false;
  bool clicked = false;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTap() override;

 private:
  bool IsTemplate() const;
  void ShowHit();
};

}  // namespace game
