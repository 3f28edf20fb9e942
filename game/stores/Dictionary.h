#pragma once
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class StateRegistry;
}

namespace game {

// The trivia dictionary's shared state: one state per entry (0 locked). The dictionary window
// comes with the trivia collection.
class Dictionary : public engine::Component {
  ENGINE_COMPONENT(Dictionary)
 public:
  void VisitFields(engine::FieldVisitor& v) override;
  static inline std::vector<int> dicStatue = std::vector<int>(15, 0);
  static void ResetClassFields();
  static void RegisterClassFields(engine::StateRegistry& r);
  bool DicOpen = false;
};

}  // namespace game
