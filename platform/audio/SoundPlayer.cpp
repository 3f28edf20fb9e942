#include "platform/audio/SoundPlayer.h"

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/CurrentEngine.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace engine {

namespace {
AudioDevice* Device() {
  Engine* e = CurrentEngine();
  return e ? &e->backend().Audio() : nullptr;
}
}  // namespace

// A copy is a new source: it gets its own voice when it first plays.
SoundPlayer::SoundPlayer(const SoundPlayer& o)
    : Component(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnStart(o.playOnStart), music(o.music) {}

// The voice goes back to the engine's pool with the player.
SoundPlayer::~SoundPlayer() {
  if (voice_ < 0) return;
  if (Engine* e = CurrentEngine()) {
    e->backend().Audio().Stop(voice_);
    e->ReleaseVoice(voice_);
  }
}

void SoundPlayer::OnFirstFrame() {
  if (playOnStart) Play();
}

void SoundPlayer::Play() {
  AudioDevice* d = Device();
  if (!d || clip.empty()) return;
  if (voice_ < 0) voice_ = CurrentEngine()->AllocateVoice();
  if (voice_ < 0) return;
  if (paused_) {
    paused_ = false;
    d->Resume(voice_);
    if (d->IsPlaying(voice_)) return;
  }
  CurrentEngine()->PlayVoice(voice_, clip, volume, loop, music);
}

void SoundPlayer::Pause() {
  AudioDevice* d = Device();
  if (!d || voice_ < 0) return;
  paused_ = true;
  d->Pause(voice_);
}

void SoundPlayer::Stop() {
  AudioDevice* d = Device();
  paused_ = false;
  if (!d || voice_ < 0) return;
  d->Stop(voice_);
}

void SoundPlayer::SetVolume(float v) {
  volume = v;
  Engine* e = CurrentEngine();
  if (e && voice_ >= 0) e->SetVoiceVolume(voice_, v);
}

bool SoundPlayer::isPlaying() const {
  AudioDevice* d = Device();
  return d && voice_ >= 0 && d->IsPlaying(voice_);
}

void SoundPlayer::OnDestroy() { Stop(); }

const Description SoundPlayer::description{kTypeName, {
    AssetField("clip", &SoundPlayer::clip, AssetKind::Sound),
    Field("volume", &SoundPlayer::volume),
    Field("loop", &SoundPlayer::loop),
    Field("playOnStart", &SoundPlayer::playOnStart),
    Field("music", &SoundPlayer::music),
}};

void RegisterAudioComponents() { ComponentTypes::Register<SoundPlayer>(); }

}  // namespace engine
