#pragma once
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
class SceneObject;
class TextLabel;
}  // namespace engine

namespace game {

class FontChanger;

// The intro: the language panel on the first launch, the opening in the stored language held
// at the start button, the timed transition to the day scene and its pulsing prompt.
class MyAnimation : public engine::Component {
  ENGINE_COMPONENT(MyAnimation)
 public:
  // The prompt pulses while true.
  static inline bool showText = false;

  // Trigger of the opening version for a stored language code: en, ko, ja, zh and es have
  // their own; zh-TW shares zh; every other code plays the ja version.
  static std::string_view OpeningTrigger(std::string_view code);
  // The prompt's alpha at game time t: a sine around 128, rounded ties-to-even, in 0..255.
  static int PromptAlpha(double t);

  engine::TextLabel* myText = nullptr;
  int textAlpha = 0;
  engine::Animator* _animation = nullptr;
  engine::Animator* btAnim = nullptr;
  engine::Animator* transitionAnim = nullptr;
  engine::SceneObject* startButton = nullptr;
  engine::SceneObject* bg = nullptr;
  engine::SceneObject* cha = nullptr;
  engine::SceneObject* skipbtn = nullptr;
  engine::SceneObject* gamePanel = nullptr;
  engine::SceneObject* LangPanel = nullptr;
  FontChanger* fontChanger = nullptr;
  bool started = false;

  void StartGame();
  void SKIP();
  void PauseAnim();
  void PlayBgAnim();
  void ShowHint();

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void PlayOpening();
};

}  // namespace game
