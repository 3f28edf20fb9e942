#pragma once

namespace engine {

class Engine;

// The engine that is current (the newest one alive), or nullptr. For the platform's own parts
// that need the engine itself (the sound player's voices). The game reaches the engine through
// the facades of Engine.h, which answer with or without one; cmake/layers.txt keeps game/ from
// this header.
Engine* CurrentEngine();

}  // namespace engine
