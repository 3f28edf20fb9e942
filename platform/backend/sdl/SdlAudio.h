#pragma once
#include <map>
#include <string>

#include "platform/engine/Backend.h"

struct Mix_Chunk;

namespace engine {

// Sound through SDL2_mixer: one mixer channel per voice, WAV clips from the sound folder
// loaded on first use and kept. Without an audio device every call is answered neutrally
// (nothing plays, IsPlaying is false) after one log line.
class SdlAudio : public AudioDevice {
 public:
  static constexpr int kInitialChannels = 32;
  static constexpr int kMaxChannels = kVoiceCount;

  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the audio device. Returns false (logged once) when there is none.
  bool Open(const std::string& soundDir);
  void Close();
  bool open() const { return open_; }

  void Play(int voice, const std::string& clip, float volume, bool loop) override;
  void Pause(int voice) override;
  void Resume(int voice) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) const override;

 private:
  Mix_Chunk* Clip(const std::string& clip);
  // Whether `voice` can be used now; grows the channel count when needed.
  bool Channel(int voice);
  bool Usable(int voice) const { return open_ && voice >= 0 && voice < channels_; }

  bool open_ = false;
  bool subsystem_ = false;
  std::string dir_;
  int channels_ = 0;
  std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed to load, reported
};

}  // namespace engine
