#pragma once

namespace game {

// Registers the intro's, the transition's and the language selector's component types by
// name, for scene files.
void RegisterIntroComponentTypes();

}  // namespace game
