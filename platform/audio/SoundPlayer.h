#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace engine {

// A sound source on an object: one clip (assets/sounds/<clip>.wav), its volume and looping.
class SoundPlayer : public Component {
  ENGINE_COMPONENT(SoundPlayer)
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnStart = false;
  // Music follows the player's music volume; everything else the sound volume.
  bool music = false;

  void Play();   // from the start, or resumes a paused sound
  void Pause();
  void Stop();
  void SetVolume(float v);
  bool isPlaying() const;

  void OnFirstFrame() override;
  void OnDestroy() override;

  SoundPlayer() = default;
  SoundPlayer(const SoundPlayer& o);
  ~SoundPlayer() override;

 private:
  int voice_ = -1;
  bool paused_ = false;
};

// Registers SoundPlayer by name for scene files.
void RegisterAudioComponents();

}  // namespace engine
