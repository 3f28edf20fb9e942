#include "game/intro/TranstitionScript.h"

#include "platform/engine/StateRegistry.h"

namespace game {

void TranstitionScript::RegisterClassFields(engine::StateRegistry& r) {
  r.Add("TranstitionScript.sceneChange", &sceneChange);
  r.Add("TranstitionScript.goEnd", &goEnd);
}

}  // namespace game
