#include "game/intro/Music.h"

#include "platform/audio/SoundPlayer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StateRegistry.h"

namespace game {

namespace {
// Serves a play/stop pair of requests on a player.
void Serve(engine::SoundPlayer* p, bool& play, bool& stop) {
  if (play) {
    play = false;
    if (p) p->Play();
  }
  if (stop) {
    stop = false;
    if (p) p->Pause();
  }
}
}  // namespace

void BGM_NORMAL::OnFirstFrame() { audioData = object().GetComponent<engine::SoundPlayer>(); }
void BGM_NORMAL::OnFrame() { Serve(audioData, play, stop); }
void BGM_FEVER::OnFirstFrame() { audioData = object().GetComponent<engine::SoundPlayer>(); }
void BGM_FEVER::OnFrame() { Serve(audioData, play, stop); }
void MagicSound::OnFirstFrame() { audioData = object().GetComponent<engine::SoundPlayer>(); }
void MagicSound::OnFrame() {
  bool none = false;
  Serve(audioData, play, none);
}

void ResetMusicFlags() {
  BGM_NORMAL::play = BGM_NORMAL::stop = false;
  BGM_FEVER::play = BGM_FEVER::stop = false;
  MagicSound::play = false;
}

void RegisterMusicFlags(engine::StateRegistry& r) {
  r.Add("BGM_NORMAL.play", &BGM_NORMAL::play);
  r.Add("BGM_NORMAL.stop", &BGM_NORMAL::stop);
  r.Add("BGM_FEVER.play", &BGM_FEVER::play);
  r.Add("BGM_FEVER.stop", &BGM_FEVER::stop);
  r.Add("MagicSound.play", &MagicSound::play);
}

}  // namespace game
