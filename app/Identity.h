#pragma once
#include "platform/engine/GameIdentity.h"

namespace eggrace {

// This game, as the engine and the stores know it.
// The app identifier and the web page are build settings (CMake: EGGRACE_APP_ID,
// EGGRACE_WEB_PAGE).
inline engine::GameIdentity Identity() {
  return {EGGRACE_APP_ID, "eggrace", "eggrace", {"Space", "Return"}, EGGRACE_WEB_PAGE};
}

}  // namespace eggrace
