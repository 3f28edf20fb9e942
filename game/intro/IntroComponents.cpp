#include "game/intro/IntroComponents.h"

#include "game/intro/DaytoNight.h"
#include "game/intro/FontChanger.h"
#include "game/intro/InitialLanguageSelection.h"
#include "game/intro/MyAnimation.h"
#include "game/intro/TranstitionScript.h"
#include "platform/engine/ComponentTypes.h"

namespace game {

void RegisterIntroComponentTypes() {
  engine::ComponentTypes::Register<FontChanger>();
  engine::ComponentTypes::Register<MyAnimation>();
  engine::ComponentTypes::Register<DaytoNight>();
  engine::ComponentTypes::Register<TranstitionScript>();
  engine::ComponentTypes::Register<InitialLanguageSelection>();
}

}  // namespace game
