#pragma once
#include "platform/engine/Component.h"

namespace game {

// Tracking consent: this game tracks nothing, so nothing is asked.
class ATT : public engine::Component {
  ENGINE_COMPONENT(ATT)
};

}  // namespace game
