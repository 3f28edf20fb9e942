#pragma once
#include <vector>

#include "platform/engine/ClassFields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace game {

// The trivia dictionary's shared state: one state per entry (0 locked). The dictionary window
// comes with the trivia collection.
class Dictionary : public engine::Component {
  ENGINE_COMPONENT(Dictionary)
 public:
  void VisitFields(engine::FieldVisitor& v) override { v.Field("DicOpen", DicOpen); }
  static inline std::vector<int> dicStatue = std::vector<int>(15, 0);
  // The field above by name; its initializer is the first launch's value. A new race keeps
  // the collection.
  static inline const engine::ClassFields classFields{"Dictionary", {
      {"dicStatue", &dicStatue, "dicStatue", engine::ClassFields::kKeptByNewGame},
  }};
  bool DicOpen = false;
};

}  // namespace game
