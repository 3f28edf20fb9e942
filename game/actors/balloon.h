#pragma once
#include <cstdint>
#include <functional>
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

  // Posts the message that `write` writes from the selected language's texts (msg becomes
  // its text). When the player changes the language the balloon writes it again, shown or
  // waiting, as long as msg still holds what `write` wrote. `write` must not refer to any
  // scene object: the message outlives its scene.
  static void Compose(std::function<std::string()> write);

  engine::TextLabel* balloonText = nullptr;
  engine::Canvas* balloonCanvas = nullptr;

  void Show(const std::string& myString);
  void Exit();

  void OnCreate() override;
  void OnFrame() override;

 private:
  static inline std::function<std::string()> writer_;
  static inline std::string written_;
  uint64_t seenGeneration_ = 0;
};

}  // namespace game
