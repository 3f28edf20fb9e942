#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class TextLabel;
class Canvas;
}  // namespace engine

namespace game {

// The speech balloon next to the cell. Others post a message in the class-level fields; the
// balloon shows it once the frame number passes `timer` and keeps it until closed.
class balloon : public engine::Component {
  ENGINE_COMPONENT(balloon)
 public:
  static inline bool showMsg = false;
  static inline std::string msg;
  static inline float timer = 0;

  engine::TextLabel* balloonText = nullptr;
  engine::Canvas* balloonCanvas = nullptr;

  void Show(const std::string& myString);
  void Exit();

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace game
