#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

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
  // The face of a style offered for a video: a colour of its own, so that the tutorial's
  // yellow only ever marks what the tutorial means.
  static constexpr engine::Color videoOfferColor{0.84f, 0.72f, 1, 1};
  // The tutorial step that waits for the first style's first level: its buy button glows in
  // the tutorial's colour until that level is bought.
  static constexpr int kFirstStyleTutorialStep = 4;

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
  // The swim multiplier the given states give, added up as MultiplierCalc does.
  static float MultiplierFor(const std::vector<int>& states);
  // The swim multiplier once a video has given style i its first level.
  static float MultiplierAfterVideo(int i);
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

};

}  // namespace game
