#include "game/intro/LocalizeString.h"

#include "platform/engine/Description.h"

namespace game {

const engine::Description LocalizeString::description{kTypeName, {
    engine::Field("currentLanguage", &LocalizeString::currentLanguage),
}};

}  // namespace game
