#include "game/services/ATT.h"

#include "platform/engine/Description.h"

namespace game {

const engine::Description ATT::description{kTypeName, {}};

}  // namespace game
