#pragma once
#include "platform/engine/GameIdentity.h"

namespace eggrace {

// This game, as the engine and the stores know it.
inline engine::GameIdentity Identity() {
  return {"com.eggrace.game", "eggrace", "eggrace", {"Space", "Return"}};
}

}  // namespace eggrace
