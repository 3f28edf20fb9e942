#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {
class TextLabel;
class Image;
class Slider;
class SceneObject;
class Camera;
}  // namespace engine

namespace game {

class Health;
class LocalizeString;
class Panel;
class AskForReview;

// The main stage's controller: starts the race, runs its frame loop (speed, view, crowd,
// labels, fever, periodic check) and owns the race readouts. The race itself lives in the
// class-level fields below, one copy for the whole run.
class textFunc : public engine::Component {
  ENGINE_COMPONENT(textFunc)
 public:
  // ---- Class-level race state ----
  // The description in textFunc.cpp lists these with the keys and valid values of the saved
  // ones; the initializers are the new-game values.
  static inline float mySpeed = 0;
  static inline float myAutoSpeed = 0;
  static inline float myMaxSpeed = 0;
  static inline float enemyBoxWidth = 0;
  static inline float enemyBoxHeight = 0;
  static inline float dropValue = 0.965f;
  static inline int virusCount = 0;
  static inline int virusKill = 0;
  static inline int deadCount = 0;
  static inline float virusSpeed = 0;
  static inline float targetCamSize = 0;
  static inline float targetChaPosX = 0;
  static inline float targetChaScale = 0;
  static inline float targetSwimLevel = 0;
  static inline float currentSwimLevel = 1;
  static inline int targetEnemyCount = 0;
  static inline int currentEnemyCount = 0;
  static inline float autoSpeed = 0;
  static inline int swimAvailabe = 1;
  static inline float feverBonus = 10;
  static inline float feverDuration = 5;
  static inline float tailPowerBonus = 0;
  static inline float swimPowerBonus = 1;
  static inline int tutorial = 0;
  static inline int currentScore = 0;
  static inline int pastScore = 0;
  static inline int myPoint = 0;
  static inline int targetT = 0;
  static inline int feverGoal = 0;
  static inline int feverPoint = 0;
  static inline bool onFever = false;
  static inline bool dead = false;

 private:
  static inline float basicSpeed = 1;  // base of the maximum speed; only start-up sets it

 public:

  // ---- Named constants ----
  static constexpr float camSizeMin = 6.0f, camSizeMax = 20.0f;
  static constexpr float chaPosXMin = -1.44f, chaPosXMax = -6.0f;
  static constexpr float chaScaleMin = 0.7f, chaScaleMax = 3.0f;
  static constexpr float enemyBoxWidthMin = 9.0f, enemyBoxWidthMax = 15.0f;
  static constexpr float enemyBoxHeightMin = 7.0f, enemyBoxHeightMax = 20.0f;
  static constexpr int enemyCountMin = 300, enemyCountMax = 1200;
  static constexpr int maxSwimLevel = 12;
  // The lowest position the game itself saves: the move to the final stage is seen at a check
  // (every 30 frames), and until then each competitor can be overtaken once a frame at the top
  // swim multiplier (under topSwimMultiplier), carrying the position well past 0.
  static constexpr int topSwimMultiplier = 1600;
  static constexpr int lowestSavedPosition = 20000 - 30 * enemyCountMax * topSwimMultiplier;
  // Seconds after a fever in which fever points do not count yet (a new game's value).
  static constexpr float kFeverCoolTime = 1;
  static constexpr int virusAddCountMin = 1, virusAddCountMax = 10;
  static constexpr int virusPerMin = 60, virusPerMax = 30;
  static constexpr float virusSpeedMin = 1.0f, virusSpeedMax = 10.0f;

  // Highlight yellow of tutorial buttons and new entries (scene files name it
  // "highlightYellow"); blue and red of the overtaking rate.
  static constexpr engine::Color highlightYellow{1, 0.92156863f, 0.015686275f, 1};
  static constexpr engine::Color rateBlue{0, 0, 1, 1};
  static constexpr engine::Color rateRed{1, 0, 0, 1};

  // ---- Scene references (wired by the scene) ----
  engine::TextLabel* score_text = nullptr;
  engine::TextLabel* point_text = nullptr;
  engine::TextLabel* speed_text = nullptr;
  engine::TextLabel* overpass_text = nullptr;
  engine::Image* overpass_arrow = nullptr;  // up while gaining, down while losing: not colour alone
  engine::Slider* feverSlider = nullptr;
  engine::SceneObject* feverImage = nullptr;
  engine::SceneObject* mainCha = nullptr;
  engine::Camera* myCam = nullptr;
  engine::SceneObject* enemy = nullptr;
  engine::SceneObject* virus = nullptr;
  engine::SceneObject* fairy = nullptr;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* storeOpenButton = nullptr;
  engine::SceneObject* upgradeButton = nullptr;
  engine::SceneObject* swimStoreOpenButton = nullptr;
  engine::SceneObject* upgradeButton1 = nullptr;
  engine::SceneObject* upgradeButton2 = nullptr;
  engine::SceneObject* pausePanel = nullptr;
  engine::SceneObject* defaultBtn = nullptr;
  engine::SceneObject* DebugPanel = nullptr;
  engine::SceneObject* DebugConfirm = nullptr;  // the debug panel's "reset everything?" card
  Panel* myPanel = nullptr;
  Health* myHealth = nullptr;
  LocalizeString* lang = nullptr;
  AskForReview* askForReview = nullptr;

  // ---- Per-scene fields ----
  int virusAddCount = 0;
  int virusPer = 0;
  bool loaded = false;
  int64_t tempScore = 0;
  std::string scoreText;
  int DebugBtnCount = 0;
  bool feverCheck = false;
  engine::Color defaultColor{0, 0, 0, 0};
  float onFeverTime = 0;
  float feverCoolTime = kFeverCoolTime;
  int totalClick = 0;
  int playTime = 0;       // play time saved before playTimeFrom, in seconds
  double playTimeFrom = 0;  // game time at which playTime was loaded (or the stage began)
  bool gamePaused = false;
  int currentFairy = -1;
  bool OnAds = false;
  int achIdx = 0;

  // ---- Operations ----
  void ButtonClicked();
  void SaveData();
  // Only the swim styles: a style earned while the cell is dead must outlive the revival, which
  // takes back the race of the last check before the death.
  void SaveSwimStyles();
  void LoadData();
  void DeleteSaveData();
  void DestroyEnemy();
  // Pause, death and revival, ads, clean-up and the hidden debug panel.
  void PauseGame();
  void ResumeGame();
  void ShowAd();
  void Resume();
  void ReStart();
  void ShowSwimAds();
  void DeleteAllVirus();
  void TestButton();
  void TestButton2();
  void TestButton3();
  void TestButton4();
  void TestButton5();
  // The debug panel's reset asks first: the card, its yes (TestButton3) and its no.
  void DebugResetAsk();
  void DebugResetConfirm();
  void DebugResetCancel();

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnAppPause(bool paused) override;
  void OnAppQuit() override;

  // Exposed for tests of the formulas.
  void updateScoreText();
  void updateCamera();
  // The rate pill's arrow, beside its coloured text.
  void ShowRateArrow(bool gaining);
  // The race greeting ("Let's go! There are ... swimmers ahead") for the position now.
  void PostGreeting();
  static float Map(float s, float a1, float a2, float b1, float b2);
  // The start position of a new race: a random integer in [390 000 000, 400 000 000) taken
  // through a 32-bit float, so a multiple of 32.
  static int NewStartPosition();
  // The integer-list text of saved progress: "1,0,2".
  static std::string SetString(const std::vector<int>& array);
  static std::vector<int> SetArray(const std::string& myStr);

 private:
  void TutorialCheck();
  // Virus release of the periodic check: batches join the queue `virusCount`, and about a
  // third of the queue comes out per check.
  void ReleaseViruses();
  // One step of the guided tutorial, if the current step's wait is over.
  void TutorialStep();
  // Unlocks the trivia entries whose milestone has been reached (also while paused).
  void DicCheck();
  // Hands the nearly won race (position 20 000 or better) to the final stage.
  void MoveToFinalStage();
  void SetFairyPause(bool on);
  // The way out of death shared by revival and restart.
  void BackToRace(bool revive);
  // The swim store and the cell follow the race just loaded or started.
  void ShowRaceStyles();
  std::string Localized(const char* key) const;
};

}  // namespace game
