#include "game/intro/InitialLanguageSelection.h"

#include "platform/engine/Description.h"

namespace game {

const engine::Description InitialLanguageSelection::description{kTypeName, {}};

}  // namespace game
