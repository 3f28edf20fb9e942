#include "game/final/CreditsRoll.h"

#include "platform/engine/Description.h"
#include "platform/engine/SceneObject.h"

namespace game {

void CreditsRoll::OnFirstFrame() {
  startY_ = object().localPosition.y;
  startRectY_ = object().rect.y;
}

void CreditsRoll::OnFrame() { object().rect.y = startRectY_ - (object().localPosition.y - startY_); }

const engine::Description CreditsRoll::description{kTypeName, {}};

}  // namespace game
