#pragma once
#include "platform/engine/Component.h"

namespace engine {
class SoundPlayer;
class StateRegistry;
}  // namespace engine

namespace game {

// Music players driven by one-shot class-level requests, so that any component can start or
// pause them without holding a reference. Each serves its requests in its own frame step:
// play first, then stop (both in one frame leave it paused).
class BGM_NORMAL : public engine::Component {
  ENGINE_COMPONENT(BGM_NORMAL)
 public:
  static inline bool play = false;
  static inline bool stop = false;
  engine::SoundPlayer* audioData = nullptr;
  void OnFirstFrame() override;
  void OnFrame() override;
};

class BGM_FEVER : public engine::Component {
  ENGINE_COMPONENT(BGM_FEVER)
 public:
  static inline bool play = false;
  static inline bool stop = false;
  engine::SoundPlayer* audioData = nullptr;
  void OnFirstFrame() override;
  void OnFrame() override;
};

class MagicSound : public engine::Component {
  ENGINE_COMPONENT(MagicSound)
 public:
  static inline bool play = false;
  engine::SoundPlayer* audioData = nullptr;
  void OnFirstFrame() override;
  void OnFrame() override;
};

void ResetMusicFlags();
void RegisterMusicFlags(engine::StateRegistry& r);

}  // namespace game
