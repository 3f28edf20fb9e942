#pragma once
#include <vector>

#include "platform/engine/ClassFields.h"
#include "platform/engine/Component.h"

namespace game {

// The swim store: the state of each of the ten swim styles and the swim multiplier that
// each overtaken competitor counts for. (Its panel and purchases come with the swim styles;
// for now it computes the multiplier from the saved states.)
class swimStore : public engine::Component {
  ENGINE_COMPONENT(swimStore)
 public:
  static inline std::vector<int> storeStatue = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static inline float multipleier = 0;
  static inline bool buyable = false;
  // The fields above by name; their initializers are the new-game values.
  static inline const engine::ClassFields classFields{"swimStore", {
      {"storeStatue", &storeStatue, "swimStoreStatue"},
      {"multipleier", &multipleier},
      {"buyable", &buyable},
  }};
  // [style][level][value, price]
  static const float storeValue[10][3][2];

  void MultiplierCalc();
  void OnFirstFrame() override;
};

}  // namespace game
