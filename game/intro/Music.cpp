#include "game/intro/Music.h"

#include "platform/engine/StateRegistry.h"

namespace game {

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
