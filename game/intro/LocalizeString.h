#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace game {

// Holds the scene's language code (set in the scene; nothing reads it back).
class LocalizeString : public engine::Component {
  ENGINE_COMPONENT(LocalizeString)
 public:
  std::string currentLanguage = "en";
};

}  // namespace game
