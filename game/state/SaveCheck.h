#pragma once
#include "platform/prefs/Preferences.h"

namespace game {

// Judges a whole saved store as the main stage would load it: a race whose values cannot make
// a race (no position, a position the game never writes, an unknown "Scene") is damaged; a
// store without a race is fresh. Values that the load repairs one by one (with a line each)
// are no damage. The summary says in a few words what the store holds.
engine::StoreReport CheckSavedGame(const engine::PrefMap& values);

}  // namespace game
