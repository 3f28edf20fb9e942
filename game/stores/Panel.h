#pragma once

#include "platform/engine/Component.h"

namespace engine {
class TextLabel;
class Image;
class SceneObject;
class Animator;
}  // namespace engine

namespace game {

class Dictionary;

// The notification that slides in when a trivia entry unlocks; tapping it opens that entry.
// Its slide is an animation file played by the Animator on the same object: the code only
// plays it (speed 1) and holds it (speed 0); the clip calls StopAnim when it is done. While
// it is out, an engine Panel (a notice) on the same object lets it take taps over an open
// window.
//
// Not to be confused with the engine's panel-stack component: in scene files this one is
// "game.Panel".
class Panel : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "game.Panel";
  std::string_view TypeName() const override { return kTypeName; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Panel>(*this); }
  static const engine::Description description;
  const engine::Description& Describe() const override { return description; }

  engine::TextLabel* title = nullptr;
  engine::TextLabel* obj = nullptr;
  engine::Image* objImg = nullptr;
  engine::SceneObject* dicObj = nullptr;
  Dictionary* myDic = nullptr;  // fetched from dicObj on the first frame
  int idx = 0;                  // the entry announced last
  // Playback speed of the rest of the slide once the card has been tapped.
  static constexpr float kLeaveSpeed = 8;

  void SetAnim(int i);
  void StopAnim();
  void PanelClicked();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void SetSpeed(float s);
  // Puts the card on the panel stack while it is out (a notice: tappable over an open
  // window, passed by the back key).
  void SetShown(bool shown);
  Dictionary* Dic();
};

}  // namespace game
