#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/core/Math.h"

namespace engine {
class SceneObject;
class TextLabel;
}  // namespace engine

namespace game {

class DicImage;

// The trivia dictionary: fifteen entries read in a window on the main stage, with a page view
// for one entry and a badge on the main screen while an unlocked entry is unread. The entry
// states are shared by the whole run (saved with progress, kept over the ending).
class Dictionary : public engine::Component {
  ENGINE_COMPONENT(Dictionary)
 public:
  static constexpr int kEntries = 15;
  // Per entry: 0 locked, 1 unlocked and unread ("NEW"), 2 read.
  static inline std::vector<int> dicStatue = std::vector<int>(kEntries, 0);
  static inline bool buyable = false;  // some entry is unread

  // ---- Scene references ----
  engine::SceneObject* buyableIcon = nullptr;
  DicImage* myDicImg = nullptr;  // the page's picture
  std::vector<engine::TextLabel*> dicTitleText;
  std::vector<engine::TextLabel*> dicSubitleText;
  std::vector<engine::TextLabel*> dicButtonText;
  std::vector<engine::SceneObject*> dicButton;  // each with a Button and an Image
  std::vector<engine::SceneObject*> dicImages;  // each with an Image (the thumbnail)
  // [0] the locked picture, [k + 1] the thumbnail of entry k.
  std::vector<std::string> buttonImages;
  engine::SceneObject* storeBox = nullptr;
  engine::SceneObject* navigator = nullptr;
  engine::SceneObject* buttonOption = nullptr;
  engine::SceneObject* button = nullptr;
  engine::SceneObject* page = nullptr;
  engine::TextLabel* pageTitle = nullptr;
  engine::TextLabel* pageContents = nullptr;

  // ---- Per-scene state ----
  bool DicOpen = false;
  engine::Color defaultColor{1, 1, 1, 1};
  bool pageOpned = false;

  void OpenStore();
  void CloseStore();
  void BuyButtonClicked(int i);
  void OpenPage(int i);
  void UpdateText();
  void Buyable();
  std::string GetDicName(int idx) const;
  std::string GetDicInfo(int idx) const;
  std::string GetDicFullInfo(int idx) const;
  // The thumbnail of entry i as the list and the notification show it once read.
  std::string Thumbnail(int i) const;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  std::array<bool, 3> controlsShown_{true, true, true};  // navigator, buttonOption, button before opening
};

}  // namespace game
