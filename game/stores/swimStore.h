#pragma once
#include <string>
#include <vector>

#include "game/stores/RowMirror.h"
#include "platform/engine/Component.h"

namespace engine {
class TextLabel;
class Button;
class SceneObject;
}  // namespace engine

namespace game {

class MAINCHARACTER;

// The swim store: ten swim styles of three levels each, bought with points one after the
// other. Every bought level adds to the swim multiplier that each overtaken competitor counts
// for, and buying switches the cell to that style's look. Completing a style reveals the next
// one; a hidden style right after a revealed one is offered for a rewarded ad instead.
//
// Style states: 0 hidden, 1 revealed, 2 and 3 one and two levels bought, 4 complete.
class swimStore : public engine::Component {
  ENGINE_COMPONENT(swimStore)
 public:
  static constexpr int kStyles = 10;
  static inline std::vector<int> storeStatue = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static inline float multipleier = 0;
  static inline bool buyable = false;
  // [style][level][value, price]
  static const float storeValue[10][3][2];

  // Scene references; index = style. The lists may be shorter than ten in a scene under
  // construction: a missing entry is skipped.
  std::vector<engine::TextLabel*> storeTitleText;
  std::vector<engine::TextLabel*> storeSubitleText;
  std::vector<engine::TextLabel*> storeButtonText;
  std::vector<engine::Button*> storeButton;
  std::vector<engine::SceneObject*> icon;
  // Sprite names: img[0] for a hidden style, img[i + 1] for style i once revealed.
  std::vector<std::string> img;
  engine::TextLabel* multipleuer = nullptr;
  engine::SceneObject* buyableIcon = nullptr;
  engine::SceneObject* AdsPanel = nullptr;
  engine::SceneObject* storeBox = nullptr;
  engine::SceneObject* navigator = nullptr;
  engine::SceneObject* buttonOption = nullptr;
  MAINCHARACTER* maincharacter = nullptr;
  int Max = 0;
  int count = 0;

  void OpenStore();
  void CloseStore();
  void BuyButtonClicked(int i);
  void SwimPurchased(int i);
  void Buyable();
  void MultiplierCalc();
  // The cell wears the highest style with a bought level (style 1 when there is none), and
  // the rows and the multiplier follow the states: after the states were loaded or reset.
  void ShowLoadedStates();
  std::string GetStoreName(int i) const;
  std::string GetStoreInfo(int i) const;
  std::string GetStoreSubitleText() const;
  std::string ads() const;
  // State of style i; a missing entry (a short list set by a script) reads as hidden.
  static int State(int i);

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  RowMirror mirror_;  // the rows follow the language's reading direction
};

}  // namespace game
