#include "platform/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace engine {

namespace {
int MixVolume(float volume) {
  if (!(volume >= 0)) return 0;  // negative or NaN
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open(const std::string& soundDir) {
  if (open_) return true;
  dir_ = soundDir;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Error(std::string("audio: no audio device, sound is off (") + SDL_GetError() + ")");
    return false;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Error(std::string("audio: no audio device, sound is off (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  channels_ = Mix_AllocateChannels(kInitialChannels);
  open_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Debug(std::string("audio: open, driver ") + (driver ? driver : "?"));
  return true;
}

void SdlAudio::Close() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    open_ = false;
    channels_ = 0;
  }
  chunks_.clear();
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

Mix_Chunk* SdlAudio::Clip(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (clip.empty() || clip.find("..") != std::string::npos || clip.find('/') != std::string::npos) {
    Log::Error("audio: refused clip name \"" + clip + "\"");
  } else {
    std::string path = dir_ + "/" + clip + SoundExtension();
    chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) Log::Error("audio: cannot load " + path + ": " + Mix_GetError());
  }
  chunks_.emplace(clip, chunk);
  return chunk;
}

bool SdlAudio::Channel(int voice) {
  if (!open_) return false;
  if (voice < 0 || voice >= kMaxChannels) {
    Log::Error("audio: voice " + std::to_string(voice) + " out of range");
    return false;
  }
  if (voice >= channels_) {
    int want = std::min(kMaxChannels, (voice / kInitialChannels + 1) * kInitialChannels);
    channels_ = Mix_AllocateChannels(want);
  }
  return voice < channels_;
}

void SdlAudio::Play(int voice, const std::string& clip, float volume, bool loop) {
  if (!Channel(voice)) return;
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  Mix_HaltChannel(voice);
  Mix_Volume(voice, MixVolume(volume));
  if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0)
    Log::Error("audio: cannot play " + clip + ": " + Mix_GetError());
}

void SdlAudio::Pause(int voice) {
  if (Usable(voice)) Mix_Pause(voice);
}

void SdlAudio::Resume(int voice) {
  if (Usable(voice)) Mix_Resume(voice);
}

void SdlAudio::Stop(int voice) {
  if (Usable(voice)) Mix_HaltChannel(voice);
}

void SdlAudio::SetVolume(int voice, float volume) {
  if (Channel(voice)) Mix_Volume(voice, MixVolume(volume));
}

bool SdlAudio::IsPlaying(int voice) const {
  return Usable(voice) && Mix_Playing(voice) != 0 && Mix_Paused(voice) == 0;
}

}  // namespace engine
