#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace engine {
class TextLabel;
class Button;
class SceneObject;
}  // namespace engine

namespace game {

// The upgrade store: five upgrade lines bought with points. The levels (storeStatue) turn into
// the shared race state; the panel shows a title, subtitle and buy button per line.
class store : public engine::Component {
  ENGINE_COMPONENT(store)
 public:
  // Level of each line: 0 auto swim, 1 fever bonus, 2 fever time, 3 tail power, 4 health.
  static inline std::vector<int> storeStatue = {0, 0, 0, 0, 0};
  static inline bool buyable = false;

  // Constant tables, [level][column], the price in the last column.
  static const std::vector<std::array<int, 2>> autoClickValue;     // auto speed, price
  static const std::vector<std::array<float, 2>> feverBonusValue;  // fever multiplier, price
  static const std::vector<std::array<float, 2>> feverGoalValue;   // fever seconds, price
  static const std::vector<std::array<float, 2>> tailPowerValue;   // tail power, price
  static const std::vector<std::array<int, 3>> healthValue;        // max health, heal/s, price

  // Scene references.
  engine::SceneObject* buyableIcon = nullptr;
  std::array<engine::TextLabel*, 5> storeTitleText{};
  std::array<engine::TextLabel*, 5> storeSubitleText{};
  std::array<engine::TextLabel*, 5> storeButtonText{};
  std::array<engine::Button*, 5> storeButton{};
  engine::SceneObject* storeBox = nullptr;
  engine::SceneObject* swimStoreBox = nullptr;
  engine::SceneObject* navigator = nullptr;
  engine::SceneObject* buttonOption = nullptr;
  engine::TextLabel* pointText = nullptr;  // the player's points, inside the panel
  int count = 0;

  // A completed line's button: gold, shown as an achievement rather than dimmed.
  static constexpr engine::Color kMaxGold{1, 0.8f, 0.25f, 1};
  // A bought line's row lights up and fades back over this many frames.
  static constexpr int kFlashFrames = 20;

  void OpenStore();
  void CloseStore();
  void BuyButtonCliced(int i);
  void UpdateText();
  void Buyable();
  std::string GetItemInfo(int idx) const;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  // The store's texts for the levels and the string table they were made from: the texts are
  // only composed again when one of these changes (UpdateText runs every frame).
  struct Texts {
    std::array<int, 5> levels{-1, -1, -1, -1, -1};
    const void* locale = nullptr;
    uint64_t generation = 0;
    std::array<std::string, 5> title, button, subtitle;
  };
  Texts texts_;
  void ComposeTexts(const std::array<int, 5>& levels);
  // Gives a line's button the completed look, or gives it back its own.
  void ShowCompleted(int line, bool done);
  struct Look {
    bool done = false;
    engine::Color color, dimmed;
    std::string deniedSound;
  };
  std::array<Look, 5> looks_{};
  std::array<int, 5> flash_{};
  std::array<engine::Color, 5> rowColor_{};
  void FlashRows();
};

}  // namespace game
