#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {
class TextLabel;
class SceneObject;
class Camera;
class SoundPlayer;
}  // namespace engine

namespace game {

class maincha_s3;

// The final stage's controller: a scripted last sprint to first place, the egg, a pause, the
// credits with the music and the screen fading out, then the reset that keeps the trivia
// collection and the language and sends the player back to a new race. Its race fields are
// its own copies, apart from the main stage's.
class textfunc_s3 : public engine::Component {
  ENGINE_COMPONENT(textfunc_s3)
 public:
  // ---- Class-level state (kept for the whole run; the stage's start-up does not reset it) ----
  // Listed in the description in textfunc_s3.cpp; the initializers are the start-up values.
  static inline int endingStage = 0;
  static inline float currentSwimLevel = 1;
  static inline float targetSwimLevel = 0;
  static inline int currentScore = 0;
  static inline int pastScore = 0;
  static inline int targetT = 0;
  static inline float enemyBoxWidth = 0;
  static inline float enemyBoxHeight = 0;
  static inline int targetEnemyCount = 0;
  static inline int currentEnemyCount = 0;
  static inline float mySpeed = 0;
  static inline float myMaxSpeed = 0;
  static inline float dropValue = 0.965f;
  static inline float basicSpeed = 1;
  static inline float tailPowerBonus = 0;
  static inline float swimPowerBonus = 1;
  static inline float myAutoSpeed = 0;
  static inline float autoSpeed = 0;
  static inline float feverBonus = 10;
  static inline bool onFever = false;
  static inline int feverPoint = 0;
  static inline int myPoint = 0;

  // ---- Named constants ----
  // The view's linear maps run between the main stage's bounds (textFunc's), but for these:
  // the crowd is smaller here, and so is the cell's largest scale.
  static constexpr int enemyCountMin = 300, enemyCountMax = 700;
  static constexpr float chaScaleMin = 0.7f, chaScaleMax = 1.8f;

  // The note left in the speech balloon for the next race (shown only when posted again).
  static const char* const kCongratulation;

  // ---- Scene references ----
  engine::TextLabel* score_text = nullptr;
  engine::TextLabel* speed_text = nullptr;
  engine::TextLabel* overpass_text = nullptr;
  engine::TextLabel* playTimeText = nullptr;
  engine::TextLabel* totalClickText = nullptr;
  engine::TextLabel* killText = nullptr;
  engine::TextLabel* rebornText = nullptr;
  engine::SceneObject* mainCha = nullptr;
  engine::Camera* myCam = nullptr;
  engine::SceneObject* enemy = nullptr;
  engine::SceneObject* egg = nullptr;
  std::vector<std::string> eggImg;  // five sprites; 1 to 4 are shown in turn
  engine::SceneObject* creditBG = nullptr;
  engine::SceneObject* creditText = nullptr;
  engine::SceneObject* blackCanvas = nullptr;
  engine::SoundPlayer* bgm = nullptr;
  maincha_s3* maincharacter = nullptr;

  // ---- Per-scene fields ----
  float targetCamSize = 0;
  float targetChaPosX = 0;
  float endingCount = 0;
  std::string scoreText;
  int64_t tempScore = 0;
  // The next scene has been asked for in this visit (the request is raised once).
  bool nextSceneRequested = false;

  // ---- Operations ----
  void ButtonClicked();
  void TestButton();
  void updateScoreText();
  void updateCamera();
  static float Map(float s, float a1, float a2, float b1, float b2);
  // "2h 3m 4s" for 7384 seconds.
  static std::string PlayTimeText(int seconds);

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void EndingStep();
  void ResetForNextRace();
  void SetEggSprite(size_t i);
  void SetAnimSpeed(float s);
  void SetMusicVolume(float v);
  std::string Localized(const char* key) const;
};

}  // namespace game
