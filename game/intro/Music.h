#pragma once
#include "platform/audio/SoundPlayer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"

namespace game {

// A music player driven by one-shot class-level requests, so that any component can start or
// pause it without holding a reference. It serves them in its own frame step: play first,
// then stop (both in one frame leave it paused). Each player class has its own flags.
template <class Self>
class MusicPlayer : public engine::Component {
 public:
  engine::SoundPlayer* audioData = nullptr;
  // Marked before any first frame, so that a player that starts on its own starts as music.
  void OnCreate() override {
    if (auto* p = this->object().template GetComponent<engine::SoundPlayer>()) p->music = true;
  }
  void OnFirstFrame() override { audioData = this->object().template GetComponent<engine::SoundPlayer>(); }
  void OnFrame() override {
    if (Self::play) {
      Self::play = false;
      if (audioData) audioData->Play();
    }
    if (Self::stop) {
      Self::stop = false;
      if (audioData) audioData->Pause();
    }
  }
};

class BGM_NORMAL : public MusicPlayer<BGM_NORMAL> {
  ENGINE_COMPONENT(BGM_NORMAL)
 public:
  static inline bool play = false;
  static inline bool stop = false;
};

class BGM_FEVER : public MusicPlayer<BGM_FEVER> {
  ENGINE_COMPONENT(BGM_FEVER)
 public:
  static inline bool play = false;
  static inline bool stop = false;
};

// The magic sound: play requests only.
class MagicSound : public engine::Component {
  ENGINE_COMPONENT(MagicSound)
 public:
  static inline bool play = false;
  engine::SoundPlayer* audioData = nullptr;
  void OnFirstFrame() override { audioData = object().GetComponent<engine::SoundPlayer>(); }
  void OnFrame() override {
    if (!play) return;
    play = false;
    if (audioData) audioData->Play();
  }
};

}  // namespace game
