#pragma once
#include "platform/engine/Component.h"

namespace game {

// Marks the first-launch language panel in the intro scene; it has no behaviour of its own.
class InitialLanguageSelection : public engine::Component {
  ENGINE_COMPONENT(InitialLanguageSelection)
};

}  // namespace game
